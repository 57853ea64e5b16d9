// The desktop game's purchase service: a local sandbox store that knows the
// coin shop's ten products and never charges anything.
//
// How it answers a purchase (the launcher sets it from --purchase):
// - Ask: a confirm panel in the window ("id_purchase_confirm", above the
//   whole scene); BUY reports success, CANCEL reports cancel;
// - Approve / Decline / Fail: no panel; success, cancel or failure.
// An unknown product name fails. Every answer is posted to the main thread
// and reaches the listener in step 1 of a later frame.
//
// Like a real store, it keeps each approved purchase until the game
// finishes it, in sandbox_store.txt of the save folder (one line a purchase:
// transaction id, a tab, product name; and a line "next", a tab, the id
// counter). A purchase still there at the next
// launch is delivered again when the game registers its listener.
#pragma once

#include <string>
#include <vector>

#include "services/purchase.h"

enum class SandboxAnswer { Ask, Approve, Decline, Fail };

// "ask", "approve", "decline", "fail"; false for anything else.
bool parseSandboxAnswer(const std::string& text, SandboxAnswer& out);

class LocalPurchaseService : public PurchaseService {
public:
    explicit LocalPurchaseService(SandboxAnswer answer = SandboxAnswer::Approve) : answer_(answer) {}

    // Also opens the purchases kept in the save folder, when there is one.
    void init() override;
    void setDebug(bool on) override { debug_ = on; }
    // The first listener hears again every purchase an earlier run left unfinished.
    void setListener(PurchaseListener* listener) override;
    void finish(const PurchaseProduct& product) override;
    void purchase(const std::string& product_name) override;
    void refresh() override;
    std::vector<PurchaseProduct> getProducts() const override;
    bool isInitialised() const override { return initialised_; }
    PurchaseListener* listener() const override { return listener_; }

    SandboxAnswer answer() const { return answer_; }
    void setAnswer(SandboxAnswer a) { answer_ = a; }
    bool isWaitingForConfirm() const { return !pending_.empty(); }
    // Keeps the unfinished purchases in `dir`/sandbox_store.txt, reading
    // those an earlier run left there. Without it they live in memory only.
    void keepPurchasesIn(const std::string& dir);
    const std::vector<PurchaseProduct>& unfinished() const { return unfinished_; }

    // The confirm panel's buttons (also reachable by a tap in the window).
    void confirmPending();
    void cancelPending();

private:
    void showConfirmPanel(const std::string& name);
    void removeConfirmPanel();
    PurchaseProduct completed(const std::string& name);
    // Delivers a success, kept unfinished first.
    void deliverSuccess(const PurchaseProduct& done);
    void writeKept();

    SandboxAnswer answer_;
    bool initialised_ = false;
    bool debug_ = false;
    PurchaseListener* listener_ = nullptr;
    std::string pending_;  // product waiting for the player's answer
    unsigned next_transaction_ = 1;
    std::string run_stamp_;  // launch time: ids of different runs never meet
    std::string kept_file_;  // empty: in memory only
    std::vector<PurchaseProduct> unfinished_;
    std::vector<PurchaseProduct> to_redeliver_;  // from earlier runs, for the first listener
};

// The sandbox store's catalogue: the ten product names with their prices.
const std::vector<PurchaseProduct>& sandboxCatalogue();
