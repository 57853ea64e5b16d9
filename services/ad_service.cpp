/*
 * Keeps one shared service, built as a LocalAdService when requested while the slot is empty;
 * installing replaces it.
 */
#include "services/ad_service.h"

namespace {
std::unique_ptr<AdService>& slot() {
    static std::unique_ptr<AdService> s;
    return s;
}
}  // namespace

AdService& adService() {
    if (!slot()) slot() = std::make_unique<LocalAdService>();
    return *slot();
}

void installAdService(std::unique_ptr<AdService> service) { slot() = std::move(service); }
