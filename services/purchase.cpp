/*
 * Holds the one purchase service in use and builds the local store on first access or after a null
 * install.
 */
#include "services/purchase.h"

#include "services/local_purchase.h"

namespace {
std::unique_ptr<PurchaseService>& slot() {
    static std::unique_ptr<PurchaseService> s;
    return s;
}
}  // namespace

PurchaseService& purchaseService() {
    if (!slot()) slot() = std::make_unique<LocalPurchaseService>();
    return *slot();
}

void installPurchaseService(std::unique_ptr<PurchaseService> service) { slot() = std::move(service); }
