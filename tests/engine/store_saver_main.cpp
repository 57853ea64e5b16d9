// Saves records into a store until it is killed; the store kill test drives it.
//   store_saver <dir>
// Prints "ready <n>" on stdout once record n, its first, is committed.
#include <cstdio>

#include "engine/log.h"
#include "engine/store.h"
#include "store_saver_record.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_saver <dir>\n");
        return 2;
    }
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    if (!store.open(argv[1])) return 1;

    // A reused folder goes on from its last record, so each run writes new values.
    int64_t n = store.getInt("SpinCounter", 0) + 1;
    for (bool first = true;; first = false, ++n) {
        // Every other record nests a batch, the way a caller inside a caller would.
        store.beginBatch();
        if (n % 2 == 0) store.beginBatch();
        store_saver::save(store, n);
        if (n % 2 == 0 && !store.commitBatch()) return 1;
        if (!store.commitBatch()) return 1;
        if (first) {
            std::printf("ready %lld\n", static_cast<long long>(n));
            std::fflush(stdout);
        }
    }
}
