/*
 * Builds the coin shop panel, starts pack purchases with the purchase service and credits what the
 * service reports as paid. A press passes a product name to the service; the answer arrives later
 * in onSuccess, which turns that name back into a pack, so the two directions share
 * chargeProductName. While the shop shows, updateChargeMenu turns a completed purchase into
 * close_flag, and closeChargeMenu removes the nodes. Credited coins gather in added_coins until
 * showAddedCoins displays them on the HUD. Paid transactions are recorded in userdata, which keeps
 * a repeated delivery from being credited twice.
 */
#include "ui/charge_menu.h"

#include <algorithm>
#include <cmath>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/log.h"
#include "rules/amounts.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "ui/menu_button.h"
#include "ui/ui_layer.h"

namespace {

constexpr const char* kRootName = "id_coin_charge";
constexpr const char* kSaleBannerName = "id_sale_text";
constexpr int kRootZ = 3;
// Row 0 lies 1.5 * 44 - 5 = 61 above the centre and row 4 lies 2.5 * 44 + 5 = 115 below it.
constexpr float kRowPitch = 44.0f;  // rows i = 0..4 at cy - (i - 1.5) * 44 - 5
constexpr float kPi = 3.14159265358979f;

// The "+N" of a purchase: over the HUD's coin count, held, then rising
// while it fades.
constexpr const char* kAddedName = "id_shop_added";
constexpr float kAddedDx = 65.0f;  // from the win plate's centre: the coin count's right end
constexpr float kAddedDy = 30.0f;
constexpr float kAddedScale = 2.4f;
constexpr int kAddedZ = 20;
constexpr int kAddedHoldFrames = 90;
constexpr int kAddedFadeFrames = 60;
constexpr float kAddedRise = 14.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f;

float rowY(int i) { return center_pos_y - (static_cast<float>(i) - 1.5f) * kRowPitch - 5.0f; }

// Passes a null label through, so it can wrap an entryText call directly; the caller still has to
// test the result before using it.
eng::Label* anchored(eng::Label* label, float ax, float ay) {
    if (label) label->setAnchorPoint({ax, ay});
    return label;
}

}  // namespace

// Packs count from 1, and an index outside 1..kChargePacks gives 0 coins. The sale amount is half
// as much again, halved first in whole numbers: 1000 becomes 500 * 3 = 1500, while an odd 5 would
// become 2 * 3 = 6.
uint32_t chargePackCoins(int index, bool sale) {
    if (index < 1 || index > kChargePacks) return 0;
    return sale ? buy_coins[index] / 2 * 3 : buy_coins[index];
}

// The name carries the amount and so also whether it is the sale pack. It has no space before
// "Coins", unlike the row's label, and findChargeProduct compares it exactly, so a change here
// also changes which products are recognised.
std::string chargeProductName(int index, bool sale) { return convertNumber(chargePackCoins(index, sale)) + "Coins"; }

// Rebuilds the name of each pack, regular before sale, and takes the first match. Names must
// therefore differ across packs and modes. Without a match, index and sale keep the caller's
// values.
bool findChargeProduct(const std::string& name, int& index, bool& sale) {
    for (int i = 1; i <= kChargePacks; ++i) {
        for (bool s : {false, true}) {
            if (name == chargeProductName(i, s)) {
                index = i;
                sale = s;
                return true;
            }
        }
    }
    return false;
}

// Purchase events can arrive while the panel is closed, so this object has to stay alive as the
// listener beyond the nodes it builds.
void ChargeMenu::initIAP() {
    PurchaseService& service = purchaseService();
    service.setDebug(true);
    service.setListener(this);
}

void ChargeMenu::initChargeMenu() {
    close_flag = false;
    buy_index = 0;
    // Without this reset, a kChargeBought left from an earlier purchase would make
    // updateChargeMenu close the new panel on its first frame.
    charge_status = kChargeOpen;
    sale_angle = 0.0f;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    const float cx = center_pos_x, cy = center_pos_y;
    eng::Node* root = entryNode(layer, kRootName, 0, 0, kRootZ);
    entryDimButton(root, "id_background", cx, cy, display_size_w, display_size_h, 128, 0, [this] { pushClose(); });
    entryButton(root, "play_level_plate.png", "play_level_plate.png", "id_spin_btn", cx, cy, 1, 2.3f, nullptr);
    entrySprite(root, "buy_coins_tag.png", "id_buy_text", cx, 1.77f * cy, 3, 1.0f, 0.0f, 255, 0, true);
    // sale_flag has to be set before this call, as the rows are built once from it. pushBuyBtn
    // reads it again at the press, so changing it while the panel is open would buy a different
    // product than the row shows.
    if (sale_flag) entrySprite(root, "special_price.png", kSaleBannerName, cx, 1.6f * cy, 3, 2.5f, 0.0f, 255, 0, true);
    for (int i = 0; i < kChargePacks; ++i) {
        const int pack = i + 1;
        const float y = rowY(i);
        const uint32_t coins = chargePackCoins(pack, sale_flag);
        entrySprite(root, "play_level_tag.png", "", cx, y, 2, 2.3f, 0.0f, 255, 0, true);
        entryButton(root, "buy_btn_off.png", "buy_btn_on.png", "id_buy_btn", cx + 60.0f, y, 3, 1.0f,
                    [this, pack] { pushBuyBtn(pack); });
        anchored(entryTextGold(root, convertNumber(coins) + " Coins", cx - 70.0f, y + 8.0f, 4, 1.7f), 0.0f, 0.5f);
        // Whole-number division drops the fraction: 1000 coins for 3 dollars would read 333. Each
        // pack's dollar price must not be 0.
        anchored(entryTextBlack(root, convertNumber(coins / static_cast<uint32_t>(buy_dollar[pack])) + " Coins per $",
                                cx - 65.0f, y - 9.0f, 4, 1.6f),
                 0.0f, 0.5f);
        if (sale_flag) entrySprite(root, "50up.png", "id_50per", cx - 75.0f, y - 8.0f, 4, 1.0f, 0.0f, 255, 0, true);
        if (eng::Label* price =
                anchored(entryTextWhite(root, "$ " + std::to_string(buy_dollar[pack]), cx + 8.0f, y + 8.0f, 4, 1.8f),
                         0.0f, 0.5f)) {
            price->setColor({255, 0, 0});
        }
    }
}

void ChargeMenu::updateChargeMenu() {
    if (charge_status == kChargeBought) close_flag = true;
    // Two degrees a call make one pulse of the banner last 180 calls, its height scale swinging
    // between 2.3 and 2.5.
    sale_angle += 2.0f;
    if (sale_angle > 360.0f) sale_angle -= 360.0f;
    if (eng::Node* root = Slot::getCoinChargeLayer()) {
        if (eng::Node* banner = root->getChildByName(kSaleBannerName)) {
            banner->setScaleY(2.4f + 0.1f * std::sin(sale_angle * kPi / 180.0f));
        }
    }
}

void ChargeMenu::closeChargeMenu() {
    // The sale lasts for one opening; the next one has regular amounts unless the flag is set
    // again.
    sale_flag = false;
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, kRootName);
    showAddedCoins();
}

void ChargeMenu::showAddedCoins() {
    eng::Node* hud = Slot::getUILayer();
    // Without a HUD the amount stays in added_coins and is shown by a later call.
    if (added_coins <= 0 || !hud) return;
    eng::Node* plate = hud->getChildByName("id_display_win");
    const float x = (plate ? plate->getPositionX() : center_pos_x) + kAddedDx;
    const float y = (plate ? plate->getPositionY() : 0.0f) + kAddedDy;
    // Removes a label still fading from an earlier purchase, so that two amounts never overlap.
    deleteSprite(hud, kAddedName);
    // convertNumber gets a 32-bit value, so a larger total is capped instead of wrapping round to
    // a small number.
    const std::string text = "+" + convertNumber(static_cast<uint32_t>(std::min<int64_t>(added_coins, UINT32_MAX)));
    added_coins = 0;
    // Anchored at its right end, so longer numbers grow to the left and the last digit stays in
    // place.
    eng::Label* label = anchored(entryTextGold(hud, text, x, y, kAddedZ, kAddedScale), 1.0f, 0.5f);
    if (!label) return;
    label->setName(kAddedName);
    // Runs beside the sequence below and spans hold and fade together: (90 + 60) / 60 = 2.5
    // seconds for a rise of 14.
    label->runAction(eng::moveBy((kAddedHoldFrames + kAddedFadeFrames) * kFrameSeconds, {0.0f, kAddedRise}));
    std::vector<std::unique_ptr<eng::Action>> steps;
    steps.push_back(eng::delayTime(kAddedHoldFrames * kFrameSeconds));
    steps.push_back(eng::fadeOut(kAddedFadeFrames * kFrameSeconds));
    // Must be the last step, since it takes the label out of the scene.
    steps.push_back(eng::callFunc([label] { label->removeFromParent(); }));
    label->runAction(eng::sequence(std::move(steps)));
}

// Only requests the purchase; no coins are added until onSuccess.
void ChargeMenu::pushBuyBtn(int index) {
    if (index < 1 || index > kChargePacks) return;
    buy_index = index;
    sound.onSE(1, false);
    purchaseService().purchase(chargeProductName(index, sale_flag));
}

void ChargeMenu::pushClose() { close_flag = true; }

void ChargeMenu::viewProductsLog(const std::string&) {
    PurchaseService& service = purchaseService();
    service.refresh();
    (void)service.getProducts();
}

void ChargeMenu::onSuccess(const PurchaseProduct& product) {
    // The pack is the one the event names, never the last button pressed:
    // the event may come after the shop closed, after the mode changed, or
    // in a later run than the press.
    int index = 0;
    bool sale = false;
    if (!findChargeProduct(product.name, index, sale)) {
        eng::log("shop: purchase success for unknown product \"%s\"; nothing credited", product.name.c_str());
        return;
    }
    // The store delivers a purchase again until it is finished, in this run
    // or a later one: the credited ids in the record say which were paid.
    const std::string& id = product.transaction_id;
    if (!id.empty()) {
        // Checked before the lookup: with an unread record, a purchase already paid out could look
        // new and be credited twice.
        if (userdata.purchases_unread) {
            eng::log("shop: purchase %s of \"%s\" not credited: the record of credited purchases could not be read; "
                     "the store will deliver it again",
                     id.c_str(), product.name.c_str());
            return;
        }
        if (userdata.purchaseCredited(id)) {
            // Credited and saved are separate states. After a failed save, a repeat in the same
            // run finds the id in memory and adds nothing; once a later save has succeeded, the
            // next repeat is finished here.
            if (userdata.purchaseSaved(id)) {
                eng::log("shop: purchase %s of \"%s\" was credited already; finished, not credited again", id.c_str(),
                         product.name.c_str());
                purchaseService().finish(product);
            } else {
                eng::log("shop: purchase %s of \"%s\" was credited already (not saved yet); not credited again",
                         id.c_str(), product.name.c_str());
            }
            return;
        }
        // Noted before saveUserData below, so that the id and the coins reach the store together;
        // coins saved without the id would be paid again on the next delivery.
        userdata.notePurchase(id);
    }
    addTo(userdata.charge_money, buy_dollar[index]);
    const uint32_t coins = chargePackCoins(index, sale);
    addTo(userdata.coins, coins);
    addTo(userdata.shop_coins, coins);
    // Credits that arrive before the next showAddedCoins add up and appear as one figure.
    addTo(added_coins, coins);
    // Paid for: in the store before anything else can happen, the coins and
    // the purchase's id in one save. Only a saved credit is finished; a
    // purchase whose save failed comes again, and is credited then.
    userdata.saveUserData();
    if (!id.empty()) {
        if (userdata.purchaseSaved(id)) {
            purchaseService().finish(product);
        } else {
            eng::log("shop: purchase %s is credited but not saved; left unfinished for the store to deliver again",
                     id.c_str());
        }
    }
    uilayer.disp_update_flag = true;
    viewProductsLog(product.name);
    // An open shop closes through updateChargeMenu on its next call; with the shop closed, the
    // value lasts until initChargeMenu resets it.
    charge_status = kChargeBought;
    // Bought with the shop closed: nothing else will show it.
    if (!Slot::getCoinChargeLayer()) showAddedCoins();
}

// charge_status is left alone, so the panel stays open and the player can press a pack again.
void ChargeMenu::onFailure(const PurchaseProduct& product, const std::string& message) {
    eng::log("shop: purchase of \"%s\" failed: %s", product.name.c_str(), message.c_str());
}

// The shop stays open and unchanged on these.
void ChargeMenu::onCanceled(const PurchaseProduct&) {}
// Credits nothing; coins are added in onSuccess alone.
void ChargeMenu::onRestored(const PurchaseProduct&) {}
void ChargeMenu::onProductRequestSuccess(const std::vector<PurchaseProduct>&) {}
void ChargeMenu::onProductRequestFailure(const std::string&) {}
void ChargeMenu::onInitialized(bool) {}
void ChargeMenu::onRestoreComplete(bool, const std::string&) {}
