// The advertising service: initialised at launch (before the scene runs) and
// not otherwise used. The local one only remembers that it was initialised;
// tests may install their own to see the call.
#pragma once

#include <memory>

class AdService {
public:
    virtual ~AdService() = default;
    virtual void init() = 0;
    virtual bool isInitialised() const = 0;
};

class LocalAdService : public AdService {
public:
    void init() override { initialised_ = true; }
    bool isInitialised() const override { return initialised_; }

private:
    bool initialised_ = false;
};

// Counts the calls.
class FakeAdService : public AdService {
public:
    void init() override { ++init_count; }
    bool isInitialised() const override { return init_count > 0; }
    int init_count = 0;
};

AdService& adService();
void installAdService(std::unique_ptr<AdService> service);  // null = a fresh local one
