// The coin shop: five packs of play coins sold through the purchase service,
// opened by the master loop over a running machine (from the HUD's buy-coins
// button, or in sale mode when a spin finds too few coins: 50 % more coins a
// pack). It is also the purchase service's one listener, for as long as the
// game runs, so a purchase completing after the shop closed is still credited.
//
// Driven by the master loop: initChargeMenu / updateChargeMenu every frame /
// closeChargeMenu when close_flag is up. Purchase events arrive between
// frames (step 1); presses only store the pack and ask the service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/purchase.h"

constexpr int kChargePacks = 5;  // pack indexes 1..5

// Pack tables, index 0 unused.
constexpr int buy_dollar[kChargePacks + 1] = {0, 1, 5, 10, 25, 50};                       // price in dollars
constexpr uint32_t buy_coins[kChargePacks + 1] = {0, 150000, 562500, 1500000, 4687500, 11250000};  // coins

// Coins of a pack: x 1.5 in sale mode (every result is whole).
uint32_t chargePackCoins(int index, bool sale);
// The product name of a pack: its coins with commas, then "Coins".
std::string chargeProductName(int index, bool sale);
// Which of the ten names `name` is; false (outputs untouched) for any other.
bool findChargeProduct(const std::string& name, int& index, bool& sale);

enum ChargeStatus : int {
    kChargeOpen = 20,       // the shop is open
    kChargeBought = 99,     // a purchase succeeded: close next frame
};

class ChargeMenu : public PurchaseListener {
public:
    void initIAP();
    void initChargeMenu();
    void updateChargeMenu();
    void closeChargeMenu();
    void pushBuyBtn(int index);
    void pushClose();
    void viewProductsLog(const std::string& name);
    // "+N" over the HUD's coin count, rising and fading: the coins purchases
    // added since the last showing. Shown when the shop closes, or at once
    // for a purchase that completes with the shop closed.
    void showAddedCoins();

    // Purchase events.
    void onSuccess(const PurchaseProduct& product) override;
    void onFailure(const PurchaseProduct& product, const std::string& message) override;
    void onCanceled(const PurchaseProduct& product) override;
    void onRestored(const PurchaseProduct& product) override;
    void onProductRequestSuccess(const std::vector<PurchaseProduct>& products) override;
    void onProductRequestFailure(const std::string& message) override;
    void onInitialized(bool ok) override;
    void onRestoreComplete(bool ok, const std::string& message) override;

    int charge_status = 0;    // ChargeStatus
    float sale_angle = 0.0f;  // phase of the sale banner's pulse, degrees 0..360
    bool sale_flag = false;   // sale mode (written by the master loop, cleared on close)
    int buy_index = 0;        // pack 1..5 of the last buy press; 0 = none yet
    bool close_flag = false;  // the shop wants to close (read by the master loop)
    int64_t added_coins = 0;  // coins credited by purchases and not yet shown as "+N"
};

extern ChargeMenu& chargemenu;
