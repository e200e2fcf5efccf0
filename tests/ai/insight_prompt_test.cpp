// The two messages of the insight narrative request, byte for byte.
#include <gtest/gtest.h>

#include "ai/insight_prompt.hpp"
#include "db/insight_world.hpp"

namespace kelmora {
namespace {

using ai::prompts::build_insight_prompt;
using ai::prompts::kInsightSystemPrompt;
using db::insights::InsightSummary;

// Compares the messages of the insight request with full expected texts and with single lines. The
// statistics come from a test database through compute_insight_summary, or from a summary filled
// by hand, and build_insight_prompt turns them into the user message. The system message is a
// constant and takes no data. Because whole messages are compared exactly, a change of wording,
// order or spacing in a prompt has to be made here too.
TEST(InsightPrompt, TheStatisticsOfAWorkedExample) {
    testing::InsightWorld w;
    // The date is an argument, so the day counts do not drift with the clock. Counting back from
    // 2024-03-10 crosses 29 February: the four weeks start on 02-12, and the progress entry of
    // 02-25 is exactly 14 days old and still listed.
    auto s = db::insights::compute_insight_summary(w.db.connection(), "2024-03-10");
    ASSERT_TRUE(s);
    // The weekday counts add up to 7, the same as the completed side of 7 : 1, while the four
    // weeks span only 28 days and add up to 5. The arrow compares with the previous period: 2
    // after 1 goes up, 0 after 1 goes down, 0 after 0 stays flat.
    EXPECT_EQ(
        build_insight_prompt(*s),
        "请基于以下工作数据生成洞察总结。\n"
        "\n"
        "【风险与瓶颈 - 实时状态】\n"
        "Inbox 积压: 2 项\n"
        "长期阻塞任务 (>7天): 3 项\n"
        "  - [官网改版] 配置DNS (阻塞 11 天, 类型: decision, 原因: 等待域名)\n"
        "  - [官网改版] 部署 (阻塞 9 天, 类型: external, 原因: 等待机房)\n"
        "  - [官网改版] 部署 (阻塞 7 天, 类型: resource, 原因: 缺预算)\n"
        "过期任务: 3 项\n"
        "  - [季度报告] 旧报告 (过期 19 天)\n"
        "  - [未分配] 收件1 (过期 3 天)\n"
        "  - [官网改版] 写文档 (过期 1 天)\n"
        "停滞项目 (>14天无活动): 1 个\n"
        "  - 闲置项目 (20天无活动)\n"
        "长期等待 (>7天): 2 项\n"
        "  - 等很久 (等待: 未知, 38 天)\n"
        "  - 汇总 (等待: 张三, 9 天)\n"
        "\n"
        "【项目健康度 - 最近14天】\n"
        "- Inbox [stale]: 完成 0, 新增 0, 阻塞 0, 进度记录 0, 趋势 → (上期完成 0)\n"
        "- 官网改版 [active]: 完成 2, 新增 3, 阻塞 1, 进度记录 2, 趋势 ↑ (上期完成 1)\n"
        "- 季度报告 [slowing]: 完成 0, 新增 1, 阻塞 0, 进度记录 1, 趋势 ↓ (上期完成 1)\n"
        "- 闲置项目 [stale]: 完成 0, 新增 0, 阻塞 0, 进度记录 0, 趋势 → (上期完成 0)\n"
        "\n"
        "【近期进度记录 - 最近14天】\n"
        "- [官网改版] 首页 → 上线 (03-10)\n"
        "- [季度报告] 汇总 → 初稿完成 (03-08)\n"
        "- [未分配] 杂事 → 处理完毕 (03-04)\n"
        "- [官网改版] 部署 → 联系机房 (02-25)\n"
        "\n"
        "【效率模式 - 最近30天】\n"
        "完成分布: 周一: 1项, 周二: 1项, 周三: 0项, 周四: 0项, 周五: 0项, 周六: 2项, 周日: 3项\n"
        "周吞吐量趋势: 02-12-02-18 0项 → 02-19-02-25 2项 → 02-26-03-03 1项 → 03-04-03-10 2项\n"
        "平均任务生命周期: 4.4 天\n"
        "阻塞器平均解决时间: 1.9 天\n"
        "完成 vs 放弃: 7 : 1\n"
        "\n"
        "请基于以上数据生成洞察总结。");
}

TEST(InsightPrompt, AnEmptyDatabase) {
    testing::StoreDb db;
    // With the projects table empty, the health section falls back to its placeholder line.
    db.sql("DELETE FROM projects");
    auto s = db::insights::compute_insight_summary(db.connection(), "2024-03-10");
    ASSERT_TRUE(s);
    // The risk lists shrink to their count lines, with no placeholder, whereas health and progress
    // have one. The seven weekdays and four weeks are written even at zero, and averages over
    // nothing come out as 0.0.
    EXPECT_EQ(
        build_insight_prompt(*s),
        "请基于以下工作数据生成洞察总结。\n"
        "\n"
        "【风险与瓶颈 - 实时状态】\n"
        "Inbox 积压: 0 项\n"
        "长期阻塞任务 (>7天): 0 项\n"
        "过期任务: 0 项\n"
        "停滞项目 (>14天无活动): 0 个\n"
        "长期等待 (>7天): 0 项\n"
        "\n"
        "【项目健康度 - 最近14天】\n"
        "（无活跃项目）\n"
        "\n"
        "【近期进度记录 - 最近14天】\n"
        "（无）\n"
        "\n"
        "【效率模式 - 最近30天】\n"
        "完成分布: 周一: 0项, 周二: 0项, 周三: 0项, 周四: 0项, 周五: 0项, 周六: 0项, 周日: 0项\n"
        "周吞吐量趋势: 02-12-02-18 0项 → 02-19-02-25 0项 → 02-26-03-03 0项 → 03-04-03-10 0项\n"
        "平均任务生命周期: 0.0 天\n"
        "阻塞器平均解决时间: 0.0 天\n"
        "完成 vs 放弃: 0 : 0\n"
        "\n"
        "请基于以上数据生成洞察总结。");
}

TEST(InsightPrompt, ValuesWrittenAsTheMessageShowsThem) {
    struct Case {
        double average;
        std::string written;
    } averages[] = {{2.06, "2.1"}, {14.0, "14.0"}, {0.04, "0.0"}, {123.456, "123.5"}};
    for (const auto& c : averages) {
        InsightSummary s;
        s.efficiency.avgLifecycleDays = c.average;
        // One decimal, rounded: 2.06 gives 2.1 and 0.04 gives 0.0, and 14.0 keeps its zero. The
        // search includes label and unit, so a number with more digits cannot match.
        EXPECT_NE(build_insight_prompt(s).find("平均任务生命周期: " + c.written + " 天\n"),
                  std::string::npos)
            << c.average;
    }
    // Only "up" and "down" have arrows of their own; short dates are shown whole.
    InsightSummary s;
    // The trend word is matched with its case, so UP gets the flat arrow.
    s.projectHealth.push_back({1, "P", std::nullopt, 0, 0, 0, 0, 0, "stale", "UP"});
    s.recentProgress.push_back({"A", std::nullopt, "c", "3-8"});
    auto text = build_insight_prompt(s);
    EXPECT_NE(text.find("趋势 → (上期完成 0)\n"), std::string::npos);
    EXPECT_NE(text.find("- [未分配] A → c (3-8)\n"), std::string::npos);
}

TEST(InsightPrompt, TheSystemMessage) {
    // size() counts bytes, and a Chinese character here takes three in UTF-8. EXPECT lets the
    // comparison below run as well, so a failure can show both length and text.
    EXPECT_EQ(kInsightSystemPrompt.size(), 605u);
    EXPECT_EQ(kInsightSystemPrompt,
              "你是一个项目管理顾问。根据用户提供的结构化工作数据，生成简洁的洞察总结。\n"
              "\n"
              "输出格式要求（使用 Markdown）：\n"
              "\n"
              "## 现状概括\n"
              "用 2-3 句话总结当前工作状态和整体节奏。\n"
              "\n"
              "## 关键发现\n"
              "列出 2-3 个最值得注意的模式或问题，每条附具体数据。\n"
              "\n"
              "## 行动建议\n"
              "针对发现给出 2-3 条具体可执行的建议。\n"
              "\n"
              "规则：\n"
              "- 使用 Markdown 格式\n"
              "- 基于数据说话，不要臆造信息\n"
              "- 建议要具体（引用项目名、天数等），不要泛泛而谈\n"
              "- 如果数据显示一切正常，如实反映\n"
              "- 用中文输出");
}

}  // namespace
}  // namespace kelmora
