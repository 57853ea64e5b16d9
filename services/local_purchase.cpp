/*
 * Settles purchases locally, without a payment: a request is checked against a fixed catalogue,
 * then answered at once or parked in pending_ until the player uses the confirm panel. Both routes
 * end in deliver(), which posts the event to the director, so the listener hears the outcome after
 * the calling method has returned. A non-empty pending_ means that one purchase awaits its answer;
 * confirmPending() and cancelPending() clear it, take the panel down and report.
 */
#include "services/local_purchase.h"

#include <memory>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kPanelName = "id_purchase_confirm";
constexpr int kPanelZ = 1000;  // above every screen of the game
constexpr const char* kPanelFont = "fonts/arial.ttf";

// Events go to the listener the service has when they are delivered, so a
// listener dropped in between hears nothing.
void deliver(PurchaseService* service, std::function<void(PurchaseListener&)> event) {
    eng::Director::instance().post([service, event = std::move(event)] {
        // Compare before use: by now service may point to a destroyed object, so it is only
        // dereferenced when it is still the one in use. Otherwise the event is dropped.
        if (&purchaseService() != service) return;  // the service was replaced meanwhile
        if (PurchaseListener* l = service->listener()) event(*l);
    });
}

// Wraps one item in its own menu, hands it over to parent and returns the node. The label is a
// child of the item, so its position is in the item's coordinates, half of 90 by 28.
eng::Node* addPanelButton(eng::Node* parent, const std::string& name, const std::string& text, float x, float y,
                          eng::Color3B color, std::function<void()> press) {
    constexpr float kW = 90.0f, kH = 28.0f;
    auto normal = eng::Sprite::createRect(kW, kH);
    normal->setColor(color);
    auto pressed = eng::Sprite::createRect(kW, kH);
    // The pressed shade is four fifths of the colour in integer arithmetic: 200 becomes 160 and 63
    // becomes 50. The products are ints, so the braces need the casts.
    pressed->setColor({static_cast<uint8_t>(color.r * 4 / 5), static_cast<uint8_t>(color.g * 4 / 5),
                       static_cast<uint8_t>(color.b * 4 / 5)});
    auto item = eng::MenuItem::createWithSprites(std::move(normal), std::move(pressed),
                                                 [press = std::move(press)](eng::Node*) { press(); });
    auto label = eng::Label::createWithTTF(text, kPanelFont, 12.0f);
    label->setPosition(kW * 0.5f, kH * 0.5f);
    label->setTextColor({255, 255, 255, 255});
    item->addChild(std::move(label), 1);
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x, y);
    return parent->addChild(std::move(menu), 2, name);
}

}  // namespace

// The match is exact, so "Ask" is refused; on false, out keeps the value it had.
bool parseSandboxAnswer(const std::string& text, SandboxAnswer& out) {
    if (text == "ask") out = SandboxAnswer::Ask;
    else if (text == "approve") out = SandboxAnswer::Approve;
    else if (text == "decline") out = SandboxAnswer::Decline;
    else if (text == "fail") out = SandboxAnswer::Fail;
    else return false;
    return true;
}

// Built on the first call and kept for the rest of the program, so the reference may be held. The
// name is the key that purchase() and priceOf() look up, so it must match to the character, commas
// included.
const std::vector<PurchaseProduct>& sandboxCatalogue() {
    // The store's own configuration: one product per pack and mode.
    static const std::vector<PurchaseProduct> kCatalogue = {
        {"150,000Coins", "", "$1"},         {"562,500Coins", "", "$5"},
        {"1,500,000Coins", "", "$10"},      {"4,687,500Coins", "", "$25"},
        {"11,250,000Coins", "", "$50"},     {"225,000Coins", "", "$1"},
        {"843,750Coins", "", "$5"},         {"2,250,000Coins", "", "$10"},
        {"7,031,250Coins", "", "$25"},      {"16,875,000Coins", "", "$50"},
    };
    return kCatalogue;
}

std::vector<PurchaseProduct> LocalPurchaseService::getProducts() const { return sandboxCatalogue(); }

void LocalPurchaseService::refresh() {
    deliver(this, [](PurchaseListener& l) { l.onProductRequestSuccess(sandboxCatalogue()); });
}

namespace {
// An unknown name gives an empty price, not an error.
std::string priceOf(const std::string& name) {
    for (const PurchaseProduct& c : sandboxCatalogue()) {
        if (c.name == name) return c.price;
    }
    return "";
}
}  // namespace

// Only successful purchases come through here, so a declined or failed one uses up no number. The
// counter belongs to the object: ids run "sandbox-1", "sandbox-2", and a new service starts at 1
// again.
PurchaseProduct LocalPurchaseService::completed(const std::string& name) {
    return {name, "sandbox-" + std::to_string(next_transaction_++), priceOf(name)};
}

void LocalPurchaseService::purchase(const std::string& product_name) {
    bool known = false;
    for (const PurchaseProduct& c : sandboxCatalogue()) known = known || c.name == product_name;
    // What a failure or cancel event carries: the name alone, with no transaction id and no price.
    PurchaseProduct product{product_name, "", ""};
    if (!known) {
        eng::log("sandbox store: no product \"%s\"", product_name.c_str());
        deliver(this, [product](PurchaseListener& l) { l.onFailure(product, "unknown product"); });
        return;
    }
    // Tested before the answer mode, so a second request fails while the panel is open even if
    // setAnswer() has switched to Approve since. The first purchase stays pending.
    if (!pending_.empty()) {
        deliver(this, [product](PurchaseListener& l) {
            l.onFailure(product, "another purchase is waiting for confirmation");
        });
        return;
    }
    if (debug_) eng::log("sandbox store: purchase %s", product_name.c_str());
    switch (answer_) {
        case SandboxAnswer::Ask:
            // Must be set before the panel is shown: without a running scene showConfirmPanel()
            // calls cancelPending(), which returns at once on an empty pending_, and the listener
            // would hear nothing.
            pending_ = product_name;
            showConfirmPanel(product_name);
            break;
        case SandboxAnswer::Approve: {
            const PurchaseProduct done = completed(product_name);
            deliver(this, [done](PurchaseListener& l) { l.onSuccess(done); });
            break;
        }
        case SandboxAnswer::Decline:
            deliver(this, [product](PurchaseListener& l) { l.onCanceled(product); });
            break;
        case SandboxAnswer::Fail:
            deliver(this, [product](PurchaseListener& l) { l.onFailure(product, "the sandbox store refused the payment"); });
            break;
    }
}

void LocalPurchaseService::confirmPending() {
    if (pending_.empty()) return;
    // Takes its copy of the name before the clear below. Once pending_ is empty, a second press on
    // either button does nothing.
    const PurchaseProduct done = completed(pending_);
    pending_.clear();
    removeConfirmPanel();
    deliver(this, [done](PurchaseListener& l) { l.onSuccess(done); });
}

void LocalPurchaseService::cancelPending() {
    if (pending_.empty()) return;
    const PurchaseProduct product{pending_, "", ""};
    pending_.clear();
    removeConfirmPanel();
    deliver(this, [product](PurchaseListener& l) { l.onCanceled(product); });
}

void LocalPurchaseService::showConfirmPanel(const std::string& name) {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) {
        // Nobody can answer: the purchase is cancelled rather than left hanging.
        cancelPending();
        return;
    }
    // The panel is later found by its name, so one left under that name goes first.
    removeConfirmPanel();
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    const eng::Vec2 origin = eng::Director::instance().getVisibleOrigin();
    const float cx = origin.x + vis.width * 0.5f, cy = origin.y + vis.height * 0.5f;
    eng::Node* root = scene->addChild(eng::Node::create(), kPanelZ, kPanelName);

    // A handler-less item over the whole screen keeps the game below from
    // hearing taps while the player decides.
    auto shade = eng::Sprite::createRect(vis.width, vis.height);
    shade->setColor({0, 0, 0});
    shade->setOpacity(150);
    auto blocker = eng::MenuItem::createWithSprites(std::move(shade), nullptr, nullptr);
    auto blocker_menu = eng::Menu::createWithItem(std::move(blocker));
    blocker_menu->setPosition(cx, cy);
    root->addChild(std::move(blocker_menu), 0, "id_confirm_shade");

    auto plate = eng::Sprite::createRect(260.0f, 130.0f);
    plate->setColor({58, 47, 107});
    plate->setPosition(cx, cy);
    root->addChild(std::move(plate), 1, "id_confirm_plate");
    // Four units larger than the plate each way and one level below it, so a border of two units
    // shows around it.
    auto rim = eng::Sprite::createRect(264.0f, 134.0f);
    rim->setColor({242, 193, 78});
    rim->setPosition(cx, cy);
    root->addChild(std::move(rim), 0, "id_confirm_rim");

    auto title = eng::Label::createWithTTF("Sandbox store", kPanelFont, 11.0f);
    title->setTextColor({242, 193, 78, 255});
    title->setPosition(cx, cy + 48.0f);
    root->addChild(std::move(title), 2, "id_confirm_title");
    auto text = eng::Label::createWithTTF("Buy " + name + " for " + priceOf(name) + "?", kPanelFont, 13.0f);
    text->setTextColor({255, 255, 255, 255});
    text->setPosition(cx, cy + 22.0f);
    root->addChild(std::move(text), 2, "id_confirm_text");
    auto note = eng::Label::createWithTTF("Play coins only: no money is spent.", kPanelFont, 9.0f);
    note->setTextColor({210, 205, 235, 255});
    note->setPosition(cx, cy + 2.0f);
    root->addChild(std::move(note), 2, "id_confirm_note");

    // The two buttons are 110 apart and 90 wide, which leaves a gap of 20 between them.
    addPanelButton(root, "id_confirm_buy", "BUY", cx - 55.0f, cy - 36.0f, {63, 165, 90}, [this] { confirmPending(); });
    addPanelButton(root, "id_confirm_cancel", "CANCEL", cx + 55.0f, cy - 36.0f, {200, 80, 72},
                   [this] { cancelPending(); });
}

void LocalPurchaseService::removeConfirmPanel() {
    if (eng::Scene* scene = eng::Director::instance().getRunningScene()) scene->removeChildByName(kPanelName);
}
