/*
 * Plays back scripted purchase results at chosen frames through tasks posted to the director. Each
 * result waits as an event and goes to whichever listener is set when its frame comes. Successes
 * with a transaction id stay in unfinished until finish removes them, and redelivery draws on that
 * list.
 */
#include "services/fake_purchase.h"

#include <memory>

#include "engine/director.h"

namespace {

// A task that runs in step 1 of every frame until its frame has come.
void postUntil(long frame, PurchaseService* service, std::function<void(PurchaseListener&)> event) {
    eng::Director::instance().post([frame, service, event = std::move(event)]() mutable {
        // Compared before the pointer is used, since a replaced service may already be destroyed
        // and the events can capture it too.
        if (&purchaseService() != service) return;  // replaced: the event goes with it
        // An event for frame 10 that runs at frame 7 posts itself again; one whose frame has
        // already passed fires on its first run.
        if (static_cast<long>(eng::Director::instance().getTotalFrames()) < frame) {
            postUntil(frame, service, std::move(event));
            return;
        }
        auto* fake = static_cast<FakePurchaseService*>(service);
        if (PurchaseListener* l = fake->listener()) {
            event(*l);
        } else {
            ++fake->undelivered;
        }
    });
}

}  // namespace

void FakePurchaseService::deliverAt(long frame, std::function<void(PurchaseListener&)> event) {
    postUntil(frame, this, std::move(event));
}

void FakePurchaseService::successAt(long frame, const std::string& name, const std::string& transaction_id) {
    const PurchaseProduct p{name, transaction_id, ""};
    deliverAt(frame, [this, p](PurchaseListener& l) {
        // Kept before the listener hears it: the listener may finish it at once.
        if (!p.transaction_id.empty()) {
            bool known = false;
            for (const PurchaseProduct& u : unfinished) known = known || u.transaction_id == p.transaction_id;
            if (!known) unfinished.push_back(p);
        }
        l.onSuccess(p);
    });
}

void FakePurchaseService::redeliverUnfinishedAt(long frame) {
    // The list is read at this call, so purchases added before the frame comes are not included.
    for (const PurchaseProduct& p : unfinished) successAt(frame, p.name, p.transaction_id);
}

void FakePurchaseService::finish(const PurchaseProduct& product) {
    if (on_finish) on_finish(product);
    // on_finish has already been told, but the purchase stays in unfinished and can be delivered
    // again.
    if (lose_finishes) return;
    finished.push_back(product.transaction_id);
    for (auto it = unfinished.begin(); it != unfinished.end(); ++it) {
        if (it->transaction_id == product.transaction_id) {
            unfinished.erase(it);
            break;
        }
    }
}

void FakePurchaseService::failureAt(long frame, const std::string& name, const std::string& message) {
    const PurchaseProduct p{name, "", ""};
    deliverAt(frame, [p, message](PurchaseListener& l) { l.onFailure(p, message); });
}

void FakePurchaseService::cancelAt(long frame, const std::string& name) {
    const PurchaseProduct p{name, "", ""};
    deliverAt(frame, [p](PurchaseListener& l) { l.onCanceled(p); });
}
