/*
 * Plays the part of a store inside the game process: it checks a product name, settles the
 * purchase by the configured answer, and posts the outcome to whichever listener is registered
 * when the event runs. A success passes through three places in order: it gets an id, enters the
 * unfinished list and its file, and only then is posted. It leaves the list when the game finishes
 * that id. In Ask mode the pending product name is the whole state of an open question, and the
 * panel is only its view. Purchases read at start-up wait in a second list until a listener
 * registers.
 */
#include "services/local_purchase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

#include "engine/director.h"
#include "engine/files.h"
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
    // The event is moved into the closure, so whatever it needs must be captured by value: the
    // caller's locals are gone when it runs.
    eng::Director::instance().post([service, event = std::move(event)] {
        // Only the address is compared before the service is used, because a replaced service may
        // already be destroyed when this runs.
        if (&purchaseService() != service) return;  // the service was replaced meanwhile
        if (PurchaseListener* l = service->listener()) event(*l);
    });
}

eng::Node* addPanelButton(eng::Node* parent, const std::string& name, const std::string& text, float x, float y,
                          eng::Color3B color, std::function<void()> press) {
    constexpr float kW = 90.0f, kH = 28.0f;
    auto normal = eng::Sprite::createRect(kW, kH);
    normal->setColor(color);
    auto pressed = eng::Sprite::createRect(kW, kH);
    // The pressed shade is four fifths of each channel: 63, 165, 90 becomes 50, 132, 72. The
    // product is computed as int, so 165 * 4 = 660 does not wrap before the division.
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

// Matches whole lower-case words only. On false, out keeps its former value, so a caller can
// preset a default.
bool parseSandboxAnswer(const std::string& text, SandboxAnswer& out) {
    if (text == "ask") out = SandboxAnswer::Ask;
    else if (text == "approve") out = SandboxAnswer::Approve;
    else if (text == "decline") out = SandboxAnswer::Decline;
    else if (text == "fail") out = SandboxAnswer::Fail;
    else return false;
    return true;
}

// The name is the key, since prices repeat: "$1" belongs to both 150,000 and 225,000 coins. The
// list is built on first use and lives until the program ends, so references to it may be kept.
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
// An exact name match. A name outside the catalogue gives an empty price rather than an error,
// which can happen for a name read from the kept file.
std::string priceOf(const std::string& name) {
    for (const PurchaseProduct& c : sandboxCatalogue()) {
        if (c.name == name) return c.price;
    }
    return "";
}
}  // namespace

PurchaseProduct LocalPurchaseService::completed(const std::string& name) {
    // The game keeps the ids it credited across runs, so a later run must
    // never hand out an id of an earlier one.
    if (run_stamp_.empty()) run_stamp_ = std::to_string(static_cast<long long>(std::time(nullptr)));
    return {name, "sandbox-" + run_stamp_ + "-" + std::to_string(next_transaction_++), priceOf(name)};
}

void LocalPurchaseService::init() {
    initialised_ = true;
    const std::string& dir = eng::FileUtils::instance().getWritablePath();
    // Reading the file here, before a listener registers, is what lets the first registration
    // deliver the kept purchases.
    if (!dir.empty()) keepPurchasesIn(dir);
}

void LocalPurchaseService::keepPurchasesIn(const std::string& dir) {
    kept_file_ = dir + "/sandbox_store.txt";
    // A missing file, as on a first run, just fails to open: the loop reads nothing and both lists
    // stay as they were.
    std::ifstream in(kept_file_);
    std::string line;
    int bad = 0;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        // Both sides of the tab must hold text. A line with no tab, an empty id or an empty name
        // is counted and skipped, and the lines after it are still read.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
            ++bad;
            continue;
        }
        // The word "next" cannot be mistaken for a purchase, because the ids made here start with
        // "sandbox-".
        if (line.compare(0, tab, "next") == 0) {
            // The id counter: with the launch time, ids stay unique however quick the relaunch.
            const unsigned long long n = std::strtoull(line.c_str() + tab + 1, nullptr, 10);
            // The counter only moves up. Text that is not a number parses as 0 and fails the first
            // test; a value too large for the counter fails the second.
            if (n > next_transaction_ && n < UINT32_MAX) next_transaction_ = static_cast<unsigned>(n);
            continue;
        }
        // The file has the id first and the name second, the reverse of the struct's order. The
        // price is not stored and is looked up again.
        PurchaseProduct p{line.substr(tab + 1), line.substr(0, tab), ""};
        p.price = priceOf(p.name);
        unfinished_.push_back(p);
        // The purchase goes into both lists: this one is emptied once the events are posted, while
        // the other keeps the entry until the game finishes it.
        to_redeliver_.push_back(p);
    }
    if (bad > 0) eng::log("sandbox store: %d unreadable line(s) in %s left out", bad, kept_file_.c_str());
}

void LocalPurchaseService::writeKept() {
    if (kept_file_.empty()) return;
    // Written aside and renamed over, so a kill mid-write keeps the old list.
    const std::string tmp = kept_file_ + ".new";
    bool ok = false;
    {
        // The inner block closes the stream before the rename below. The result is read after the
        // flush, so an error in writing buffered text counts too.
        std::ofstream out(tmp, std::ios::trunc);
        out << "next\t" << next_transaction_ << '\n';
        for (const PurchaseProduct& p : unfinished_) out << p.transaction_id << '\t' << p.name << '\n';
        out.flush();
        ok = static_cast<bool>(out);
    }
    // A failed write stops the test before the rename, so an incomplete file never replaces the
    // kept one.
    if (!ok || std::rename(tmp.c_str(), kept_file_.c_str()) != 0) {
        std::remove(tmp.c_str());
        eng::log("sandbox store: cannot write %s; its unfinished purchases live in memory only", kept_file_.c_str());
    }
}

void LocalPurchaseService::deliverSuccess(const PurchaseProduct& done) {
    // The order matters: the purchase is on record before its event is posted. If the game stops
    // in between, the next run finds it in the file, and a finish() called from inside onSuccess
    // finds its entry.
    unfinished_.push_back(done);
    writeKept();
    deliver(this, [done](PurchaseListener& l) { l.onSuccess(done); });
}

void LocalPurchaseService::setListener(PurchaseListener* listener) {
    listener_ = listener;
    // Registering null leaves the waiting purchases in place for the next real listener.
    if (!listener_ || to_redeliver_.empty()) return;
    for (const PurchaseProduct& p : to_redeliver_) {
        eng::log("sandbox store: purchase %s of \"%s\" was never finished; delivered again", p.transaction_id.c_str(),
                 p.name.c_str());
        deliver(this, [p](PurchaseListener& l) { l.onSuccess(p); });
    }
    // Emptied so that registering again does not post the same purchases twice. They remain in the
    // unfinished list.
    to_redeliver_.clear();
}

void LocalPurchaseService::finish(const PurchaseProduct& product) {
    for (auto it = unfinished_.begin(); it != unfinished_.end(); ++it) {
        // The id alone decides; name and price are ignored. An unknown or already finished id
        // changes nothing and writes no file. Returning right after the erase matters, as the
        // iterator is no longer valid.
        if (it->transaction_id == product.transaction_id) {
            unfinished_.erase(it);
            writeKept();
            return;
        }
    }
}

void LocalPurchaseService::purchase(const std::string& product_name) {
    bool known = false;
    for (const PurchaseProduct& c : sandboxCatalogue()) known = known || c.name == product_name;
    PurchaseProduct product{product_name, "", ""};
    if (!known) {
        eng::log("sandbox store: no product \"%s\"", product_name.c_str());
        deliver(this, [product](PurchaseListener& l) { l.onFailure(product, "unknown product"); });
        return;
    }
    // One question at a time: a second request fails and leaves the first one and its panel
    // untouched. This holds even if the answer mode was changed while the panel was open.
    if (!pending_.empty()) {
        deliver(this, [product](PurchaseListener& l) {
            l.onFailure(product, "another purchase is waiting for confirmation");
        });
        return;
    }
    if (debug_) eng::log("sandbox store: purchase %s", product_name.c_str());
    switch (answer_) {
        case SandboxAnswer::Ask:
            // Must be set before the panel is shown: without a running scene showConfirmPanel
            // calls cancelPending, which does nothing while this is empty.
            pending_ = product_name;
            showConfirmPanel(product_name);
            break;
        case SandboxAnswer::Approve:
            deliverSuccess(completed(product_name));
            break;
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
    // The product is built before the name is cleared. Once it is cleared, a second confirm or a
    // late cancel returns at the top, so one question gives one outcome.
    const PurchaseProduct done = completed(pending_);
    pending_.clear();
    removeConfirmPanel();
    deliverSuccess(done);
}

void LocalPurchaseService::cancelPending() {
    if (pending_.empty()) return;
    // No id is drawn for a cancelled purchase, so the counter stays where it was.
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
    removeConfirmPanel();
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    const eng::Vec2 origin = eng::Director::instance().getVisibleOrigin();
    // Every part of the panel is placed from this centre. The origin is added because the visible
    // area need not start at 0, 0.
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
    // Four units larger than the plate each way and one layer below it, so a border two units wide
    // shows around the plate.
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

    // Both buttons go through the public confirm and cancel methods, so a tap and a direct call
    // take the same path.
    addPanelButton(root, "id_confirm_buy", "BUY", cx - 55.0f, cy - 36.0f, {63, 165, 90}, [this] { confirmPending(); });
    addPanelButton(root, "id_confirm_cancel", "CANCEL", cx + 55.0f, cy - 36.0f, {200, 80, 72},
                   [this] { cancelPending(); });
}

void LocalPurchaseService::removeConfirmPanel() {
    if (eng::Scene* scene = eng::Director::instance().getRunningScene()) scene->removeChildByName(kPanelName);
}
