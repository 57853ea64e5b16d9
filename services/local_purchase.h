// The desktop game's purchase service: a local sandbox store that knows the
// coin shop's ten products and never charges anything.
//
// How it answers a purchase (the launcher sets it from --purchase):
// - Ask: a confirm panel in the window ("id_purchase_confirm", above the
//   whole scene); BUY reports success, CANCEL reports cancel;
// - Approve / Decline / Fail: no panel; success, cancel or failure.
// An unknown product name fails. Every answer is posted to the main thread
// and reaches the listener in step 1 of a later frame.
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

    void init() override { initialised_ = true; }
    void setDebug(bool on) override { debug_ = on; }
    void setListener(PurchaseListener* listener) override { listener_ = listener; }
    void purchase(const std::string& product_name) override;
    void refresh() override;
    std::vector<PurchaseProduct> getProducts() const override;
    bool isInitialised() const override { return initialised_; }
    PurchaseListener* listener() const override { return listener_; }

    SandboxAnswer answer() const { return answer_; }
    void setAnswer(SandboxAnswer a) { answer_ = a; }
    bool isWaitingForConfirm() const { return !pending_.empty(); }

    // The confirm panel's buttons (also reachable by a tap in the window).
    void confirmPending();
    void cancelPending();

private:
    void showConfirmPanel(const std::string& name);
    void removeConfirmPanel();
    PurchaseProduct completed(const std::string& name);

    SandboxAnswer answer_;
    bool initialised_ = false;
    bool debug_ = false;
    PurchaseListener* listener_ = nullptr;
    std::string pending_;  // product waiting for the player's answer
    unsigned next_transaction_ = 1;
};

// The sandbox store's catalogue: the ten product names with their prices.
const std::vector<PurchaseProduct>& sandboxCatalogue();
