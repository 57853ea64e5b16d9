// A scriptable purchase service for tests. It answers nothing by itself:
// it records what the game asked for, and a scenario schedules any event for
// any frame (an unknown product, the same success twice, a success after the
// shop has closed). A scheduled event is delivered in step 1 of that frame
// (eng::Director's frame count), to the listener registered at that moment.
// Like a real store it keeps every success it delivered until the game
// finishes it, and a test can deliver those again (after a relaunch, say).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/purchase.h"

class FakePurchaseService : public PurchaseService {
public:
    void init() override { ++init_count; }
    void setDebug(bool on) override { debug = on; }
    void setListener(PurchaseListener* l) override { listener_ = l; }
    void purchase(const std::string& product_name) override { requests.push_back(product_name); }
    void refresh() override { ++refresh_count; }
    std::vector<PurchaseProduct> getProducts() const override {
        ++const_cast<FakePurchaseService*>(this)->product_list_reads;
        return products;
    }
    void finish(const PurchaseProduct& product) override;
    bool isInitialised() const override { return init_count > 0; }
    PurchaseListener* listener() const override { return listener_; }

    // Any event at frame `frame` (a frame already past: the next frame).
    void deliverAt(long frame, std::function<void(PurchaseListener&)> event);
    void successAt(long frame, const std::string& name, const std::string& transaction_id);
    void failureAt(long frame, const std::string& name, const std::string& message);
    void cancelAt(long frame, const std::string& name);
    // Every success delivered and not finished, again, at frame `frame`.
    void redeliverUnfinishedAt(long frame);

    std::vector<std::string> requests;    // product names asked for, in order
    std::vector<PurchaseProduct> products;  // what getProducts returns
    int init_count = 0;
    int refresh_count = 0;
    int product_list_reads = 0;
    int undelivered = 0;  // events that came due with no listener registered
    bool debug = false;
    std::vector<PurchaseProduct> unfinished;  // successes delivered and not finished, oldest first
    std::vector<std::string> finished;        // transaction ids the game finished, in order
    // The game dies before its finish reaches the store: finish() is not heard.
    bool lose_finishes = false;
    // Called with every finish the game sends (heard or lost), at that moment.
    std::function<void(const PurchaseProduct&)> on_finish;

private:
    PurchaseListener* listener_ = nullptr;
};
