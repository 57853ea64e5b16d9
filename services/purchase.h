// The in-app purchase service as the game sees it. This build has the local
// implementation only: it is initialised at launch and remembers that the
// coin shop registered its listener; buying comes with the coin shop's work.
#pragma once

class PurchaseService {
public:
    static PurchaseService& instance();
    void init();  // launch, before the scene runs
    bool isInitialised() const { return initialised_; }
    void setListenerRegistered(bool on) { listener_ = on; }
    bool isListenerRegistered() const { return listener_; }
    void reset() { initialised_ = listener_ = false; }

private:
    bool initialised_ = false;
    bool listener_ = false;
};

// The advertising service: initialised at launch and not otherwise used.
class AdService {
public:
    static AdService& instance();
    void init() { initialised_ = true; }
    bool isInitialised() const { return initialised_; }
    void reset() { initialised_ = false; }

private:
    bool initialised_ = false;
};
