/*
 * Runs update checks, downloads and installations as blocking tasks on the runtime and answers the
 * page when they end. A check that finds an update stores the offer in State under a new rid; the
 * later commands look it up by that rid and run the steps they ask for in perform. The verified
 * artifact stays in the Resource between a download and a separate install. State and Resource are
 * held by shared pointers, which the running tasks share, so they live as long as a task needs
 * them.
 */
#include "shell/plugins/updater.hpp"

#include <cstdint>
#include <map>
#include <mutex>

#include <boost/json/serialize.hpp>

#include "runtime.hpp"
#include "shell/app_config.hpp"
#include "shell/plugins/plugins.hpp"
#include "shell/process_image.hpp"
#include "util.hpp"

namespace kelmora::shell::plugins {

namespace {

// One offered update as the page holds it.
struct Resource {
    update::Offer offer;
    // Guards busy and artifact. The offer is set before the resource enters the map and does not
    // change afterwards, so it is read without this lock.
    std::mutex mutex;
    bool busy = false;                    // a download or an installation runs
    std::optional<update::ArtifactFile> artifact;  // downloaded and verified, not yet installed
};

struct State {
    explicit State(update::UpdaterSettings s) : updater(std::move(s)) {}
    update::Updater updater;
    // Guards the map and the counter only; work on a found resource goes on under that resource's
    // own mutex.
    std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<Resource>> resources;
    std::uint64_t next_rid = 1;

    std::uint64_t add(update::Offer offer) {
        auto r = std::make_shared<Resource>();
        r->offer = std::move(offer);
        std::lock_guard lock(mutex);
        resources.emplace(next_rid, std::move(r));
        // The increment yields the id just used as the key: the first offer gets 1 and the counter
        // moves to 2, all under the lock, so two checks cannot share an id.
        return next_rid++;
    }
    std::shared_ptr<Resource> find(std::uint64_t rid) {
        std::lock_guard lock(mutex);
        auto it = resources.find(rid);
        return it == resources.end() ? nullptr : it->second;
    }
};

boost::json::value offer_json(std::uint64_t rid, const update::Offer& offer) {
    const auto& m = offer.manifest;
    boost::json::object o;
    o["rid"] = rid;
    o["currentVersion"] = offer.current_version;
    o["version"] = m.version_text;
    // The key is present even without a publication date, with null as its value.
    o["date"] = m.pub_date ? boost::json::value(*m.pub_date) : boost::json::value(nullptr);
    o["body"] = m.notes;
    o["rawJson"] = m.raw;
    return o;
}

// The download's events on the page's channel: Started (with contentLength when announced), one
// Progress per chunk (chunkLength), Finished.
class ProgressEvents {
  public:
    explicit ProgressEvents(std::optional<Channel> channel) : channel_(std::move(channel)) {
        // The callbacks capture this, so the object must stay where it was built until the
        // download has ended; perform keeps it as a local for that time.
        progress_.on_started = [this](std::optional<std::uint64_t> length) {
            boost::json::object data;
            if (length)
                data["contentLength"] = *length;
            send("Started", std::move(data));
        };
        progress_.on_chunk = [this](std::size_t n) {
            send("Progress", boost::json::object{{"chunkLength", n}});
        };
    }
    const net::DownloadProgress* progress() const { return &progress_; }
    void finished() { send("Finished", std::nullopt); }

  private:
    void send(std::string_view event, std::optional<boost::json::object> data) {
        // Without a channel the events are dropped and the download runs just the same.
        if (!channel_)
            return;
        // A chunk of 4096 bytes is sent as {"event":"Progress","data":{"chunkLength":4096}};
        // Finished carries no data key at all.
        boost::json::object message{{"event", event}};
        if (data)
            message["data"] = std::move(*data);
        channel_->send(boost::json::serialize(message));
    }
    std::optional<Channel> channel_;
    net::DownloadProgress progress_;
};

// In perform, download stops once the artifact is stored, install starts from a stored artifact,
// and both goes through the two in one task.
enum class Steps { download, install, both };

struct ResourceArgs {
    std::int64_t rid;
};
KELMORA_RECORD(ResourceArgs, rid)

class UpdaterPlugin : public Plugin {
  public:
    explicit UpdaterPlugin(update::UpdaterSettings settings)
        : state_(std::make_shared<State>(std::move(settings))) {}

    std::string_view name() const override { return "updater"; }

    bool handle(const PluginCall& call) override {
        if (call.command == "check")
            check(call);
        else if (call.command == "download")
            run_steps(call, Steps::download);
        else if (call.command == "install")
            run_steps(call, Steps::install);
        else if (call.command == "download_and_install")
            run_steps(call, Steps::both);
        else
            return false;
        return true;
    }

  private:
    void check(const PluginCall& call) {
        // The task takes its own copies of the state pointer and the responder, since it may run
        // after this call has returned.
        call.app()->runtime().post_blocking([state = state_, responder = call.responder()] {
            auto offer = state->updater.check();
            if (!offer)
                return responder.reject(offer.error());
            // Two layers are tested: the outer one holds an error, the inner one is empty when
            // there is no update, which is a success answered with null.
            if (!*offer)
                return responder.resolve("null");
            auto rid = state->add(**offer);
            responder.resolve(boost::json::serialize(offer_json(rid, **offer)));
        });
    }

    void run_steps(const PluginCall& call, Steps steps) {
        auto args = plugin_args<ResourceArgs>(call);
        if (!args)
            return;
        auto rid = args->rid;
        // Checked before the cast to unsigned, which would turn -1 into 18446744073709551615.
        if (rid < 0)
            return reject_missing(call, "rid");
        auto resource = state_->find(static_cast<std::uint64_t>(rid));
        if (!resource)
            return call.responder().reject(cat("No update with the resource id ", rid));
        {
            // The test and the setting of busy share one lock, so of two calls for the same rid
            // only one starts a task and the other is rejected.
            std::lock_guard lock(resource->mutex);
            if (resource->busy)
                return call.responder().reject(
                    "This update is already being downloaded or "
                    "installed");
            if (steps == Steps::install && !resource->artifact)
                return call.responder().reject("This update has not been downloaded yet");
            resource->busy = true;
        }
        auto channel = Channel::from_arg(call.args, "onEvent", call.origin.page);
        call.app()->runtime().post_blocking(
            [state = state_, resource, steps, channel, responder = call.responder()]() mutable {
                auto outcome = perform(*state, *resource, steps, std::move(channel));
                // Taken only after perform has returned, because perform locks the same
                // non-recursive mutex itself.
                std::lock_guard lock(resource->mutex);
                resource->busy = false;
                if (!outcome)
                    return responder.reject(outcome.error());
                responder.resolve("null");
            });
    }

    static std::expected<void, std::string> perform(State& state, Resource& resource, Steps steps,
                                                    std::optional<Channel> channel) {
        // A program that cannot be replaced is told before anything is fetched.
        if (steps != Steps::download)
            if (auto ok = state.updater.check_installable(); !ok)
                return std::unexpected(ok.error());
        if (steps != Steps::install) {
            ProgressEvents events(std::move(channel));
            auto artifact = state.updater.download(resource.offer, events.progress());
            if (!artifact)
                return std::unexpected(artifact.error());
            // Sent when the bytes have arrived but before they are verified; the page learns the
            // outcome from the answer to the call.
            events.finished();
            // Nothing unverified is kept or installed.
            if (auto ok = state.updater.verify(resource.offer, *artifact); !ok)
                return std::unexpected(ok.error());
            std::lock_guard lock(resource.mutex);
            resource.artifact.reset();
            resource.artifact.emplace(std::move(*artifact));
        }
        if (steps == Steps::download)
            return {};
        std::optional<update::ArtifactFile> artifact;
        {
            std::lock_guard lock(resource.mutex);
            // The optional is filled here: run_steps checked it for install, the block above
            // filled it for both, and busy keeps other tasks from taking it. Moving it out means a
            // further install needs a new download, even if this one fails.
            artifact.emplace(std::move(*resource.artifact));
            resource.artifact.reset();
        }
        return state.updater.install(*artifact);
    }

    std::shared_ptr<State> state_;
};

}  // namespace

update::UpdaterSettings configured_updater_settings() {
    const auto& config = app_config().updater;
    update::UpdaterSettings s;
    // Only the first configured endpoint is used; further ones are ignored.
    s.endpoint = config.endpoints.empty() ? std::string() : config.endpoints.front();
    s.pubkey = config.pubkey;
    s.current_version = app_config().version;
    s.install_path = process_image().executable;
    return s;
}

std::unique_ptr<Plugin> make_updater_plugin(update::UpdaterSettings settings) {
    return std::make_unique<UpdaterPlugin>(std::move(settings));
}

}  // namespace kelmora::shell::plugins
