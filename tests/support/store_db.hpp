#pragma once
// A database file built through the store functions, for tests of the queries that read across
// tables. Rows are made the way the commands make them; only the stamps (which the store functions
// take from the clock) are then set to the dates a test needs.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/actions.hpp"
#include "db/blockers.hpp"
#include "db/database.hpp"
#include "db/persons.hpp"
#include "db/progress.hpp"
#include "db/projects.hpp"
#include "sqlite/query.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

// Each field has a default, so that a designated initializer may leave any out without a
// warning.
struct ActionSpec {
    std::string title{};
    std::optional<std::int64_t> project{};
    std::optional<std::int64_t> parent{};
    db::actions::ActionStatus status = db::actions::ActionStatus::inbox;
    std::string created = "2000-01-01 00:00:00";
    std::optional<std::string> completed{};      // completed_at, for done
    std::optional<std::int64_t> person{};        // the person waited for
    std::optional<std::string> waiting_since{};  // for waiting; absent leaves it NULL
    std::optional<std::string> due{};
    std::optional<std::string> updated{};  // updated_at, when it matters
};

struct BlockerSpec {
    std::int64_t action = 0;
    db::blockers::BlockerType type = db::blockers::BlockerType::external;
    std::string description{};
    std::string created{};
    std::optional<std::string> resolved{};
    std::optional<std::int64_t> blocking_action{};
    std::optional<std::string> expected{};
};

class StoreDb {
  public:
    // The file need not survive a crash: writes skip the disk flush so fixtures build quickly.
    StoreDb() : c_(open(dir_)) { sql("PRAGMA synchronous = OFF"); }

    sqlite::Connection& connection() { return c_; }

    std::int64_t project(std::string_view name, std::int64_t sort_order, const std::string& created,
                         db::projects::ProjectStatus status = db::projects::ProjectStatus::active,
                         std::optional<std::string> color = std::nullopt) {
        db::projects::CreateProjectInput in;
        in.name = std::string(name);
        in.status = status;
        in.color = std::move(color);
        auto id = must(db::projects::create_project(c_, in)).id;
        sql("UPDATE projects SET sort_order = ?2, created_at = ?3 WHERE id = ?1", id, sort_order,
            created);
        return id;
    }

    std::int64_t person(std::string_view name) {
        db::persons::CreatePersonInput in;
        in.name = std::string(name);
        return must(db::persons::create_person(c_, in)).id;
    }

    std::int64_t action(const ActionSpec& spec) {
        using db::actions::ActionStatus;
        db::actions::CreateActionInput in;
        in.title = spec.title;
        in.project_id = spec.project;
        in.parent_id = spec.parent;
        in.due_date = spec.due;
        auto id = must(db::actions::create_action(c_, in)).id;
        if (spec.status != ActionStatus::inbox)
            must(db::actions::change_action_status(c_, id, {spec.status, spec.person}));
        sql("UPDATE actions SET created_at = ?2, completed_at = ?3, waiting_since = ?4 WHERE id = "
            "?1",
            id, spec.created, spec.completed, spec.waiting_since);
        if (spec.updated)
            sql("UPDATE actions SET updated_at = ?2 WHERE id = ?1", id, *spec.updated);
        return id;
    }

    std::int64_t blocker(const BlockerSpec& spec) {
        db::blockers::CreateBlockerInput in;
        in.action_id = spec.action;
        in.blocker_type = spec.type;
        in.description = spec.description;
        in.blocking_action_id = spec.blocking_action;
        in.expected_resolve_date = spec.expected;
        auto id = must(db::blockers::create_blocker(c_, in)).id;
        if (spec.resolved)
            must(db::blockers::resolve_blocker(c_, id));
        sql("UPDATE blockers SET created_at = ?2, resolved_at = ?3 WHERE id = ?1", id, spec.created,
            spec.resolved);
        return id;
    }

    std::int64_t progress(std::int64_t action, std::string_view content,
                          const std::string& occurred_at) {
        db::progress::CreateProgressInput in;
        in.content = std::string(content);
        in.occurred_at = occurred_at;
        return must(db::progress::create_progress(c_, action, in)).id;
    }

    void remove_action(std::int64_t id) { must(db::actions::delete_action(c_, id)); }

    template <class... P>
    void sql(std::string_view text, const P&... params) {
        auto ok = sqlite::exec(c_, text, params...);
        if (!ok)
            throw std::runtime_error(ok.error().message);
    }

  private:
    static sqlite::Connection open(const TempDir& dir) {
        auto c = db::init_db(dir.path() / "kelmora.db");
        if (!c)
            throw std::runtime_error(c.error().message);
        return std::move(*c);
    }
    template <class T>
    static T must(Result<T> r) {
        if (!r)
            throw std::runtime_error(r.error().text());
        if constexpr (!std::is_void_v<T>)
            return std::move(*r);
    }

    TempDir dir_;
    sqlite::Connection c_;
};

}  // namespace kelmora::testing
