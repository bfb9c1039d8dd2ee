/*
 * Holds one process-wide receiver pointer, null until set, which threads may swap atomically.
 */
#include "engine/IProgressReceiver.h"

#include <atomic>

namespace {
std::atomic<IProgressReceiver*> g_receiver{nullptr};
}

void setProgressReceiver(IProgressReceiver* receiver) { g_receiver.store(receiver); }

IProgressReceiver* progressReceiver() { return g_receiver.load(); }
