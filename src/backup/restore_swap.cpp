#include "backup/restore_swap.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "backup/config.hpp"
#include "base/files.hpp"
#include "backup/restore.hpp"
#include "log.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace fs = std::filesystem;

namespace {

struct Step {
    std::string_view name;
    fs::path from, to;
    bool moves_out;  // takes live data away (it may be absent); otherwise puts staged data in
};

fs::path with_suffix(fs::path p, const char* suffix) {
    p += suffix;
    return p;
}

// Every rename a swap may make, in order. A journal or write-ahead file belongs to the database
// beside it, so the previous one leaves with it and comes back with it.
std::vector<Step> all_steps(const DataPaths& t) {
    auto s = t.restore_staging;
    auto old_db = s / "old_db" / "kelmora.db";
    return {
        {"images_out", t.images_dir, s / "old_images", true},
        {"images_in", s / "images", t.images_dir, false},
        {"logos_out", t.logos_dir, s / "old_logos", true},
        {"logos_in", s / "logos", t.logos_dir, false},
        {"db_out", t.db_file, old_db, true},
        {"journal_out", with_suffix(t.db_file, "-journal"), with_suffix(old_db, "-journal"), true},
        {"wal_out", with_suffix(t.db_file, "-wal"), with_suffix(old_db, "-wal"), true},
        {"shm_out", with_suffix(t.db_file, "-shm"), with_suffix(old_db, "-shm"), true},
        {"db_in", s / "kelmora.db", t.db_file, false},
    };
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

struct Plan {
    std::string archive;
    std::vector<Step> steps;
    std::size_t done = 0;
};

std::expected<void, std::string> write_plan(const DataPaths& t, const Plan& plan) {
    boost::json::array names;
    for (const auto& step : plan.steps) names.emplace_back(step.name);
    boost::json::object o{
        {"archive", plan.archive}, {"steps", std::move(names)}, {"done", plan.done}};
    return replace_file(swap_plan_file(t), boost::json::serialize(o));
}

std::optional<Plan> read_plan(const DataPaths& t) {
    auto text = read_text_file(swap_plan_file(t));
    if (!text)
        return std::nullopt;
    boost::system::error_code ec;
    auto value = boost::json::parse(*text, ec);
    const auto* o = ec ? nullptr : value.if_object();
    const auto* archive = o ? o->if_contains("archive") : nullptr;
    const auto* steps = o ? o->if_contains("steps") : nullptr;
    const auto* done = o ? o->if_contains("done") : nullptr;
    if (!archive || !archive->is_string() || !steps || !steps->is_array() || !done ||
        (!done->is_uint64() && !done->is_int64()))
        return std::nullopt;
    Plan plan{std::string(archive->get_string()), {}, 0};
    auto known = all_steps(t);
    for (const auto& name : steps->get_array()) {
        const auto* text_name = name.if_string();
        auto match = std::find_if(known.begin(), known.end(), [&](const Step& s) {
            return text_name && s.name == std::string_view(*text_name);
        });
        if (match == known.end())
            return std::nullopt;
        plan.steps.push_back(*match);
    }
    auto count = done->to_number<std::int64_t>();
    if (count < 0 || static_cast<std::size_t>(count) > plan.steps.size())
        return std::nullopt;
    plan.done = static_cast<std::size_t>(count);
    return plan;
}

std::expected<void, std::string> rename_now(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        return std::unexpected(
            cat("Failed to move ", path_text(from), " to ", path_text(to), ": ", ec.message()));
    (void)sync_folder(from.parent_path());
    if (to.parent_path() != from.parent_path())
        (void)sync_folder(to.parent_path());
    return {};
}

// Reverses the first `plan.done` renames, last first. True when all went back.
bool reverse(const DataPaths& t, Plan& plan) {
    bool whole = true;
    while (plan.done > 0) {
        const auto& step = plan.steps[plan.done - 1];
        if (present(step.to)) {
            // What a step put in place goes back where it came from, so the live name is free.
            if (auto ok = rename_now(step.to, step.from); !ok) {
                log::error(kLogTarget, ok.error());
                whole = false;
            }
        }
        --plan.done;
        if (whole)
            (void)write_plan(t, plan);
    }
    return whole;
}

void remove_staging(const DataPaths& t) {
    std::error_code ec;
    // The plan goes first: a folder without it holds nothing that still counts.
    fs::remove(swap_plan_file(t), ec);
    (void)sync_folder(t.restore_staging);
    fs::remove_all(t.restore_staging, ec);
}

// Runs the steps from `plan.done` on; on a failure undoes them all.
std::expected<void, std::string> run_from(const DataPaths& t, Plan& plan,
                                          const SwapProgress& progress) {
    for (; plan.done < plan.steps.size(); ++plan.done) {
        const auto& step = plan.steps[plan.done];
        auto moved = step.moves_out && !present(step.from) ? std::expected<void, std::string>{}
                                                           : rename_now(step.from, step.to);
        std::expected<void, std::string> recorded;
        if (moved) {
            Plan next = plan;
            ++next.done;
            recorded = write_plan(t, next);
            if (!recorded)
                recorded = std::unexpected(cat("Failed to record the restore: ", recorded.error()));
        }
        if (!moved || !recorded) {
            if (moved)
                ++plan.done;  // the rename happened; it is undone with the others
            auto why = moved ? recorded.error() : moved.error();
            if (reverse(t, plan))
                remove_staging(t);
            return std::unexpected(why);
        }
        if (progress)
            progress(plan.done + 1);
    }
    return {};
}

}  // namespace

std::expected<void, std::string> swap_in(const DataPaths& t, const std::string& archive,
                                         const SwapProgress& progress) {
    Plan plan{archive, {}, 0};
    for (auto& step : all_steps(t))
        if (!step.moves_out || present(step.from))
            plan.steps.push_back(std::move(step));
    std::error_code ec;
    create_private_directories(t.restore_staging / "old_db", ec);
    if (ec)
        return std::unexpected(cat("Failed to prepare the restore folder: ", ec.message()));
    if (auto ok = write_plan(t, plan); !ok)
        return std::unexpected(cat("Failed to record the restore: ", ok.error()));
    if (progress)
        progress(0);
    return run_from(t, plan, progress);
}

RestoreOutcome resume_swap(const DataPaths& t) {
    if (!present(swap_plan_file(t)))
        return {};
    auto plan = read_plan(t);
    if (!plan) {
        // Nothing can be known of a damaged plan: everything stays where it is, for a person to
        // sort out, and the staging folder is kept.
        auto text = cat("Unreadable restore plan kept at ", path_text(swap_plan_file(t)));
        log::error(kLogTarget, text);
        return {.failure = std::move(text)};
    }
    // The plan is rewritten after each rename, so at most the next one may have happened.
    if (plan->done < plan->steps.size()) {
        const auto& next = plan->steps[plan->done];
        if (!present(next.from) && present(next.to))
            ++plan->done;
    }
    if (plan->done < plan->steps.size()) {
        log::info(kLogTarget, "Completing an interrupted restore...");
        if (auto ok = run_from(t, *plan, {}); !ok) {
            auto text = cat("Failed to complete the interrupted restore: ", ok.error());
            log::error(kLogTarget, text);
            return {.failure = std::move(text)};
        }
    }
    return {.archive = plan->archive};
}

void confirm_swap(const DataPaths& t) {
    remove_staging(t);
    std::error_code ec;
    fs::remove(t.data_dir / kSafetyCopyName, ec);
}

void undo_swap(const DataPaths& t) {
    auto plan = read_plan(t);
    if (!plan)
        return;
    if (reverse(t, *plan))
        remove_staging(t);
    else
        log::error(kLogTarget, cat("The previous data is kept in ", path_text(t.restore_staging)));
}

}  // namespace kelmora::backup
