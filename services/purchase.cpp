#include "services/purchase.h"

PurchaseService& PurchaseService::instance() {
    static PurchaseService s;
    return s;
}

void PurchaseService::init() { initialised_ = true; }

AdService& AdService::instance() {
    static AdService s;
    return s;
}
