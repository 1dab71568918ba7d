/*
 * Runs indications from the helper's queue to a handler on a thread of its own. IndicationManager
 * is a singleton that fronts the helper singleton and refuses to subscribe when the driver check
 * fails. IndicationDelivery::enable subscribes, takes ownership of the handler, sets _running and
 * starts deliverIndications. That thread keeps taking everything queued, waiting at most 20
 * milliseconds per pass, and passes each indication to the handler until takeAll reports closed.
 * disable unsubscribes, clears _running, wakes the queue and joins the thread before it signals
 * the handler's end, deletes the handler and discards what is left.
 */
#include "alerts/IndicationManager.h"

#include <vector>

#include "framework/Log.h"
#include "gateway/ProviderUtil.h"

namespace CPTA {

namespace {

// The longest the delivery thread sleeps before it looks at its flag again.
const std::chrono::milliseconds kDeliveryPass(20);

}  // namespace

// Only the helper pointer is kept; the helper itself is the process-wide singleton.
IndicationManager::IndicationManager() : _helper(IndicationHelper::getIndicationHelperInstance()) {
    TVRN_LOG(LL_DBG, "Inside IndicationManager Constructor");
}

IndicationManager* IndicationManager::getIndicationManager() {
    Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "getIndicationManager");
    static IndicationManager instance;
    return &instance;
}

// The driver check comes first, so no library registration is attempted on a driver that is absent
// or mismatched.
bool IndicationManager::subscribeForEventNotifications() {
    if (!ProviderUtil::getDriverStatus()) {
        TVRN_LOG(LL_ERR,
                 "Driver is not installed or there is a tfal mismatch. Will not invoke "
                 "subscription. ");
        return false;
    }
    return _helper->subscribeForEventNotifications();
}

bool IndicationManager::unsubscribeForEventNotifications() {
    return _helper->unsubscribeForEventNotifications();
}

// A delivery destroyed while running is disabled first, so its thread is joined before the object
// goes away.
IndicationDelivery::~IndicationDelivery() {
    if (_running)
        disable();
}

// The handler is owned from here on. It is deleted when not needed and otherwise kept until
// disable.
Enable_Indications_Status IndicationDelivery::enable(Handler* handler) {
    TVRN_LOG(LL_DBG, "Entering: %s", "enable_indications");
    if (_running) {
        // The running delivery keeps its thread and its handler.
        TVRN_LOG(LL_INFO, "Indications are already enabled");
        delete handler;
        return ENABLE_INDICATIONS_OK;
    }
    IndicationManager* manager = IndicationManager::getIndicationManager();
    if (!manager->subscribeForEventNotifications()) {
        TVRN_LOG(LL_ERR, "Subscribtion for event notifications FAILED.");
        return ENABLE_INDICATIONS_FAILED;
    }
    _handler = handler;
    TVRN_LOG(LL_INFO, "Subscribtion for event notifications is successful.");
    // _running is set before the thread starts, so the first takeAll already sees it true.
    _running = true;
    const int rc = Thread::create_joinable(_thread, deliverIndications, this);
    if (rc != 0) {
        TVRN_LOG(LL_ERR, "Unable to start the indication thread (error %d)", rc);
        // On a failed thread start every step is undone: the flag and handler are cleared, the
        // subscription is dropped and anything already queued is thrown away.
        _running = false;
        _handler = nullptr;
        manager->unsubscribeForEventNotifications();
        manager->queue().discard();
        return ENABLE_INDICATIONS_FAILED;
    }
    return ENABLE_INDICATIONS_OK;
}

Disable_Indications_Status IndicationDelivery::disable() {
    Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "disable_indications");
    if (!_running) {
        TVRN_LOG(LL_INFO, "No subscription for event notifications happened or successful");
        trace.skip_return();
        return DISABLE_INDICATIONS_OK;
    }
    IndicationManager* manager = IndicationManager::getIndicationManager();
    // A failed unsubscription is logged but does not stop the shutdown, since the thread must
    // still be joined.
    if (!manager->unsubscribeForEventNotifications()) {
        TVRN_LOG(LL_ERR, "Un-subscribtion for event notifications FAILED.");
        TVRN_LOG(LL_INFO, "Continue to stop the thread created for listening to events");
    } else {
        TVRN_LOG(LL_INFO, "Unsubscribtion for event notifications is successful.");
    }
    // The flag is cleared before the wake, so the woken takeAll finds it false and the thread ends
    // within one pass.
    _running = false;
    manager->queue().wake();
    TVRN_LOG(LL_INFO, "Stopping the indication thread created.");
    void* result = nullptr;
    Thread::join(_thread, result);
    // The null end marker goes to the handler only after the join, so it never overlaps a delivery
    // on the other thread.
    if (_handler) {
        _handler->handle(nullptr);  // the end of the indications
        delete _handler;
        _handler = nullptr;
    }
    // Whatever arrived after the thread's last pass is discarded and counted.
    if (size_t discarded = manager->queue().discard())
        TVRN_LOG(LL_INFO, "%zu undelivered indications discarded", discarded);
    return DISABLE_INDICATIONS_OK;
}

void* IndicationDelivery::deliverIndications(void* delivery) {
    IndicationDelivery* self = static_cast<IndicationDelivery*>(delivery);
    IndicationQueue& queue = IndicationManager::getIndicationManager()->queue();
    std::vector<TAVRIN_AlertIndication*> batch;
    uint64 dropped = 0;
    for (;;) {
        // takeAll fills batch, waiting up to kDeliveryPass, and reports overflow through dropped.
        // Its false return ends the loop, and it is given _running so disable can bring that
        // about.
        const bool open = queue.takeAll(batch, kDeliveryPass, self->_running, dropped);
        if (dropped)
            TVRN_LOG(LL_WARN, "%llu indications dropped: more than %zu were waiting",
                     (unsigned long long)dropped, queue.bound());
        if (!open)
            break;
        for (TAVRIN_AlertIndication* indication : batch) {
            // Handlers run on this thread, one indication at a time, in queue order.
            self->_handler->handle(indication);
            TVRN_LOG(LL_INFO, "Delivered indication to the CIM server");
        }
        batch.clear();
    }
    TVRN_LOG(LL_DBG, "Returning: %s", "deliverIndications");
    return nullptr;
}

}  // namespace CPTA
