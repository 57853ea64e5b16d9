// The in-app purchase service as the game sees it: an interface, so the
// desktop game runs on a local sandbox store and tests on a scriptable fake.
//
// Who calls what:
// - the launcher calls init() once before the scene runs;
// - the coin shop (ChargeMenu::initIAP) sets debug mode and registers itself
//   as the one listener at start-up, and calls purchase() on a buy press;
// - the shop's product log calls refresh() and getProducts();
// - the coin shop calls finish() once a purchase's coins are saved.
// Every listener event is delivered on the main thread in step 1 of a frame
// (through eng::Director::post), never inside the call that caused it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PurchaseProduct {
    std::string name;            // product name, e.g. "150,000Coins"
    std::string transaction_id;  // one id per completed purchase; empty for catalogue entries
    std::string price;           // shown price, e.g. "$1"; informative only
};

// Events of the purchase service. The coin shop implements them.
class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;
    virtual void onSuccess(const PurchaseProduct& product) = 0;
    virtual void onFailure(const PurchaseProduct& product, const std::string& message) = 0;
    virtual void onCanceled(const PurchaseProduct& product) = 0;
    virtual void onRestored(const PurchaseProduct& product) = 0;
    virtual void onProductRequestSuccess(const std::vector<PurchaseProduct>& products) = 0;
    virtual void onProductRequestFailure(const std::string& message) = 0;
    virtual void onInitialized(bool ok) = 0;
    virtual void onRestoreComplete(bool ok, const std::string& message) = 0;
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;
    virtual void init() = 0;                                 // default configuration
    virtual void setDebug(bool on) = 0;
    virtual void setListener(PurchaseListener* listener) = 0;  // null = none
    virtual void purchase(const std::string& product_name) = 0;
    virtual void refresh() = 0;                              // asks for the product list again
    // The purchase is credited and saved: the store may forget it. A
    // purchase never finished is delivered again (at the latest when the
    // next run registers its listener), as a real store does.
    virtual void finish(const PurchaseProduct& product) = 0;
    virtual std::vector<PurchaseProduct> getProducts() const = 0;

    virtual bool isInitialised() const = 0;
    virtual PurchaseListener* listener() const = 0;
};

// The service in use. The local sandbox store unless a test installed another.
PurchaseService& purchaseService();
// Replaces the service in use (tests install a FakePurchaseService); null
// puts the local store back.
void installPurchaseService(std::unique_ptr<PurchaseService> service);
