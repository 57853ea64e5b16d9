// The platform services together: the purchase service, the ad service, the
// social-share bridge and the web pages. The game's one reset puts the local
// implementations back (tests then install fakes).
#pragma once

#include "services/ad_service.h"
#include "services/purchase.h"
#include "services/social_share.h"
#include "services/web_page.h"

inline void resetPlatformServices() {
    installPurchaseService(nullptr);
    installAdService(nullptr);
    installSocialShare(nullptr);
    installWebPages(nullptr);
}
