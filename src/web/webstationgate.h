#pragma once
// The web console's way to the station: the station's objects (the core,
// the ports, the recorder's counts) belong to the station's thread, the web
// has its own. A call runs there as a queued call while the web's thread
// waits for its result; the station never waits for the web. A call the
// station does not take in time, or one made while the console stops, gives
// nothing, and the request is answered 503.

#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace guidepost {

class WebStationGate
{
public:
    static constexpr std::chrono::milliseconds defaultWait{10'000};

    // context lives in the station's thread (the runtime).
    explicit WebStationGate(QObject *context)
        : context_(context)
        , shared_(std::make_shared<Shared>())
    {
    }

    // Runs f on the station's thread and returns what it returns.
    template<typename F>
    auto call(F f, std::chrono::milliseconds wait = defaultWait)
        -> std::optional<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        QObject *context = context_;
        if (!context)
            return std::nullopt;
        if (QThread::currentThread() == context->thread())
            return std::optional<R>(f());
        struct Slot
        {
            std::optional<R> value;
            bool done = false;
            bool abandoned = false;
        };
        auto slot = std::make_shared<Slot>();
        std::shared_ptr<Shared> shared = shared_;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopping)
                return std::nullopt;
        }
        QMetaObject::invokeMethod(
            context,
            [slot, shared, f = std::move(f)]() mutable {
                {
                    std::lock_guard lock(shared->mutex);
                    if (slot->abandoned)
                        return;
                }
                std::optional<R> r(f());
                std::lock_guard lock(shared->mutex);
                slot->value = std::move(r);
                slot->done = true;
                shared->wake.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(shared->mutex);
        shared->wake.wait_for(lock, wait, [&] { return slot->done || shared->stopping; });
        if (!slot->done) {
            slot->abandoned = true;
            return std::nullopt;
        }
        return std::move(slot->value);
    }

    // Every waiting call returns at once with nothing, and so do later ones.
    void stop()
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->wake.notify_all();
    }

private:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
    };
    QObject *context_; // outlives the console
    std::shared_ptr<Shared> shared_;
};

} // namespace guidepost
