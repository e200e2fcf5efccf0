// Reading the dump-parse answer: the task-item rules, the strict reader's texts and places, the
// fence, and the repair of an answer cut off while it streams.
#include "ai/dump.hpp"

#include <gtest/gtest.h>

#include "ai/dump_stream.hpp"
#include "ai/json_repair.hpp"
#include "ai/prompts.hpp"
#include "json/writer.hpp"

namespace kelmora::ai {
namespace {

// Checks how the model's answer to a dump-parse request becomes task items, from a whole text down
// to single bytes still arriving. parse_parsed_actions gives either the complete list or one error
// text, and items_json folds both outcomes into a string, so a test can compare them in the same
// way. strip_json_fence and repair_json work on the raw text: the first takes off a code fence,
// the second closes what a cut left open. DumpAnswerReader keeps state between calls of add, so a
// case needs a fresh reader, and the order and size of the pieces matter.
std::string items_json(std::string_view text) {
    auto items = parse_parsed_actions(text);
    return items ? kelmora::json::to_json(*items) : "error: " + items.error();
}

TEST(ParsedActions, WritesAllEightKeysInOrderWithNulls) {
    EXPECT_EQ(items_json(R"([{"title":"修复登录"}])"),
              R"([{"title":"修复登录","projectId":null,"status":null,"energy":null,)"
              R"("dueDate":null,"plannedDate":null,"waitingForPersonId":null,"notes":null}])");
    // Keys come in mixed order and leave in the fixed one. The quoted projectId "12" is written as
    // the number 12, while the empty title and the dueDate "x" pass as they are: neither is
    // checked for sense.
    EXPECT_EQ(
        items_json(R"([{"notes":"n","title":"","status":"done","energy":"high","dueDate":"x",)"
                   R"("plannedDate":"2026-01-02","projectId":"12","waitingForPersonId":-3}])"),
        R"([{"title":"","projectId":12,"status":"done","energy":"high","dueDate":"x",)"
        R"("plannedDate":"2026-01-02","waitingForPersonId":-3,"notes":"n"}])");
    EXPECT_EQ(items_json("[]"), "[]");
    // An item may also be an array, read by position: "t" is the title and 1 the projectId.
    // Blanks, line feeds and tabs around the list are ignored.
    EXPECT_EQ(items_json(" \n[[\"t\",1,null,null,null,null,null,null]]\t"),
              R"([{"title":"t","projectId":1,"status":null,"energy":null,"dueDate":null,)"
              R"("plannedDate":null,"waitingForPersonId":null,"notes":null}])");
}

TEST(ParsedActions, ReadsIdsByTheirRules) {
    struct Case {
        std::string value;
        std::string result;  // the id's JSON, or the error text
    };
    // The value is JSON source, so a quoted row is an id sent as a string. 12.0 fails in both
    // forms but with different texts: bare, it is refused as a number; quoted, at a character that
    // is no digit. An empty string counts as null, and values one past either end of the signed
    // 64-bit range fail.
    const Case cases[] = {
        {"12", "12"},
        {"\"12\"", "12"},
        {"\"+12\"", "12"},
        {"\"-3\"", "-3"},
        {"\"0012\"", "12"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"\"\"", "null"},
        {"null", "null"},
        {"\" 12\"", "invalid digit found in string"},
        {"\"12.0\"", "invalid digit found in string"},
        {"\"+\"", "invalid digit found in string"},
        {"\"9223372036854775808\"", "number too large to fit in target type"},
        {"\"-9223372036854775809\"", "number too small to fit in target type"},
        {"12.0", "invalid number"},
        {"1e2", "invalid number"},
        {"9223372036854775808", "invalid number"},
        {"true", "expected number or string"},
        {"[1]", "expected number or string"},
        {"{}", "expected number or string"},
    };
    for (const auto& c : cases) {
        auto items = parse_parsed_actions(R"([{"title":"t","projectId":)" + c.value + "}]");
        std::string got = items ? kelmora::json::to_json(items->at(0).projectId) : items.error();
        // Good ids must match exactly. An error also carries its place, which shifts with the
        // length of the value, so only the text before the column number is compared.
        EXPECT_TRUE(got == c.result || got.starts_with(c.result + " at line 1 column "))
            << c.value << " gave " << got;
    }
}

TEST(ParsedActions, FailsTheWholeAnswerWithTheReadersTextAndPlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns start at 1 within a line, and 0 means nothing has been read. In the first row the
    // first item ends at column 14, the comma is 15 and the second item's closing brace is 28, the
    // point where the lack of a title is certain. An array or object of the wrong type is reported
    // before its bracket is taken: column 10 for the title whose bracket stands at 11, column 0
    // for a map as the whole answer.
    const Case cases[] = {
        {R"([{"title":"a"},{"notes":"x"},{"title":"c"}])",
         "missing field `title` at line 1 column 28"},
        {R"([{"title":"a","title":"b"}])", "duplicate field `title` at line 1 column 21"},
        {R"([{"title":"a","energy":2}])", "invalid type: integer `2`, expected a string at line 1 column 24"},
        {R"([{"title":null}])", "invalid type: null, expected a string at line 1 column 14"},
        {R"([{"title":["x"]}])", "invalid type: sequence, expected a string at line 1 column 10"},
        {R"([{"title":"a","projectId":true,"status":"x"}])",
         "expected number or string at line 1 column 30"},
        {R"(["t"])", "invalid type: string \"t\", expected struct ParsedAction at line 1 column 4"},
        {R"([["t",1]])",
         "invalid length 2, expected struct ParsedAction with 8 elements at line 1 column 8"},
        {R"({"title":"a"})", "invalid type: map, expected a sequence at line 1 column 0"},
        {R"("x")", "invalid type: string \"x\", expected a sequence at line 1 column 3"},
        {R"([{"title":"a"}] x)", "trailing characters at line 1 column 17"},
        {R"([{"title":"a"},])", "trailing comma at line 1 column 16"},
        {R"([{"title":"a"})", "EOF while parsing a list at line 1 column 14"},
        {R"([{"title":"a)", "EOF while parsing a string at line 1 column 12"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"[\n  {\"title\": \"a\"},\n  {\"title\": 1}\n]",
         "invalid type: integer `1`, expected a string at line 3 column 13"},
        {"好的：[]", "expected value at line 1 column 1"},
        // A list, an item and 127 arrays: 129 levels.
        {R"([{"title":"t","x":)" + std::string(127, '[') + std::string(127, ']') + "}]",
         "recursion limit exceeded at line 1 column 145"},
    };
    for (const auto& c : cases) {
        auto items = parse_parsed_actions(c.text);
        // The error text is read next, so a parse that succeeds has to end the test here.
        ASSERT_FALSE(items) << c.text;
        EXPECT_EQ(items.error(), c.error) << c.text;
    }
}

// The deepest nesting still accepted: the list, the item and 126 arrays make 128 levels, and one
// array more is the last row of the failure table. The arrays sit under the unknown key x, so the
// limit holds for skipped values as well.
TEST(ParsedActions, AcceptsNestingOf128Levels) {
    auto items = parse_parsed_actions(R"([{"title":"t","x":)" + std::string(126, '[') +
                                      std::string(126, ']') + "}]");
    EXPECT_TRUE(items) << items.error();
}

// Key names match exactly, case included. project_id therefore leaves projectId null, and Title is
// skipped; if it were taken as a title, the title after it would be a duplicate field.
TEST(ParsedActions, SkipsKeysOfNoFieldWithTheirValues) {
    EXPECT_EQ(items_json(R"([{"project_id":5,"Title":"x","title":"t","extra":{"a":[1,{"b":null}]}}])"),
              R"([{"title":"t","projectId":null,"status":null,"energy":null,)"
              R"("dueDate":null,"plannedDate":null,"waitingForPersonId":null,"notes":null}])");
}

TEST(JsonFence, StripsOneFenceAtEachEnd) {
    struct Case {
        std::string reply;
        std::string stripped;
    };
    // Only the lower-case json tag goes with the opening fence, so JSON stays in front of the
    // list. The opening fence is removed only at the start of the text, after blanks that include
    // U+3000. With prose before it, it stays, and just the closing one is taken off.
    const Case cases[] = {
        {"```json\n[]\n```", "[]"},
        {"\u3000 ```\n[1]\n```\n", "[1]"},
        {"```JSON\n[]\n```", "JSON\n[]"},
        {"prose ```json [] ```", "prose ```json []"},
        {"``````", ""},
        {"[]", "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_json_fence(c.reply), c.stripped) << c.reply;
}

TEST(JsonRepair, ClosesWhatACutLeftOpen) {
    struct Case {
        std::string text;
        std::string repaired;
    };
    // What is cut is either finished or dropped. A key without a value gets null, the half word nu
    // becomes null, a lone minus becomes -0 and 1. becomes 1.0, so that the result is valid JSON.
    // A half escape, or the first two bytes of a three-byte character, cannot be finished and is
    // removed from its string. Text that starts with prose, or holds a second value after the
    // first, comes back unchanged.
    const Case cases[] = {
        {"", ""},
        {R"([{"title":"a"},{"title":"b"}])", R"([{"title":"a"},{"title":"b"}])"},
        {R"([{"title":"a"},{"ti)", R"([{"title":"a"},{"ti":null}])"},
        {R"([{"title":"a"},{)", R"([{"title":"a"},{}])"},
        {R"([{"title":"a"},)", R"([{"title":"a"}])"},
        {R"([{"title":"a", )", R"([{"title":"a"}])"},
        {R"([{"title":"Fix lo)", R"([{"title":"Fix lo"}])"},
        {R"([{"title":"a","projectId")", R"([{"title":"a","projectId":null}])"},
        {R"([{"title":"a","projectId":)", R"([{"title":"a","projectId":null}])"},
        {R"([{"title":"a","projectId":-)", R"([{"title":"a","projectId":-0}])"},
        {R"([{"title":"a","projectId":1.)", R"([{"title":"a","projectId":1.0}])"},
        {R"([{"title":"a","notes":nu)", R"([{"title":"a","notes":null}])"},
        {R"([{"title":"a\)", R"([{"title":"a"}])"},
        {R"([{"title":"a\u00)", R"([{"title":"a"}])"},
        {"[{\"title\":\"\xE4\xBF", "[{\"title\":\"\"}]"},
        {R"([[1,[2,{"x":[)", R"([[1,[2,{"x":[]}]]])"},
        {"prose [", "prose ["},
        {"[1] [", "[1] ["},
    };
    for (const auto& c : cases) EXPECT_EQ(repair_json(c.text), c.repaired) << c.text;
}

TEST(JsonRepair, EveryCutOfAnAnswerReadsAsItsCompleteItems) {
    const std::string answer =
        "[\n  {\"title\": \"修复登录\", \"projectId\": 12, \"notes\": \"含 \\\"引号\\\"\"},\n"
        "  {\"title\": \"联系张三\", \"waitingForPersonId\": \"7\", \"energy\": null},\n"
        "  [\"准备周报\", null, \"ready\", \"low\", null, null, null, null]\n]";
    auto whole = parse_parsed_actions(answer);
    ASSERT_TRUE(whole) << whole.error();
    ASSERT_EQ(whole->size(), 3u);
    // The cut moves by bytes, so it also lands inside Chinese characters, escapes and the word
    // null. The first round has no text and the last one has the whole answer.
    for (std::size_t cut = 0; cut <= answer.size(); ++cut) {
        auto items = parse_parsed_actions(repair_json(answer.substr(0, cut)));
        // Some cuts cannot be read even when repaired: {"ti becomes an object with a ti key and no
        // title, and a missing title fails the whole list.
        if (!items)
            continue;
        // Every item but the last read is one of the answer's, unchanged and in its place.
        for (std::size_t i = 0; i + 1 < items->size(); ++i)
            EXPECT_EQ(kelmora::json::to_json((*items)[i]), kelmora::json::to_json((*whole)[i]))
                << "cut " << cut;
        // The last item may differ from the original, since its strings can be shortened or its
        // later keys absent, but a repair must not add an item.
        EXPECT_LE(items->size(), whole->size());
    }
    // A complete answer passes through byte for byte, line feeds and spacing included.
    EXPECT_EQ(repair_json(answer), answer);
}

TEST(DumpPrompt, ListsProjectsAndPersonsOrSaysThereAreNone) {
    EXPECT_EQ(build_dump_parse_prompt("买牛奶\n周五前交报告", {}, {}, "2026-12-15"),
              "今天日期：2026-12-15\n\n【可用项目列表】\n（无项目）\n\n【可用人员列表】\n（无人员）\n\n"
              "【用户输入】\n买牛奶\n周五前交报告\n\n请将以上输入解析为结构化任务 JSON 数组。");
    // A description is left out when it is missing or empty, but one made of three blanks is still
    // written, untrimmed. The id -2 is printed with its sign.
    std::vector<DumpProjectInfo> projects = {
        {1, "收件箱", std::nullopt}, {-2, "网站", "   "}, {3, "财务", ""}, {4, "家", "装修"}};
    std::vector<DumpPersonInfo> persons = {{7, "张三"}};
    // An empty date or input leaves its label and line feeds in place, so the layout of the
    // message does not depend on them.
    EXPECT_EQ(build_dump_parse_prompt("", projects, persons, ""),
              "今天日期：\n\n【可用项目列表】\n- ID:1 名称:收件箱\n- ID:-2 名称:网站 描述:   \n"
              "- ID:3 名称:财务\n- ID:4 名称:家 描述:装修\n\n【可用人员列表】\n- ID:7 名称:张三\n\n"
              "【用户输入】\n\n\n请将以上输入解析为结构化任务 JSON 数组。");
    // The length pins the system prompt without repeating it here; an edit that changes its size
    // must change this number too.
    EXPECT_EQ(DUMP_PARSE_SYSTEM_PROMPT.size(), 1386u);
}

// ---- the streamed answer read as it grows

std::vector<std::string> titles_of(const std::vector<ParsedAction>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.title);
    return out;
}

TEST(DumpAnswerReader, FollowsTheElementsByteByByteWhateverTheirStringsHold) {
    // Brackets, quotes and backslashes inside strings, both element forms, a fence, spaces.
    const std::string first = R"({"title":"a ]} \" [{","notes":"x\\"})";
    const std::string second = R"(["b",null,null,null,null,null,null,"}{"])";
    const std::string answer =
        " \u3000```json\n[" + first + ",\n " + second + R"(,{"title":"c"}])" + "\n```";
    DumpAnswerReader reader;
    std::vector<std::string> got;
    std::vector<std::size_t> sent_after;  // bytes added when each item came out
    // Single bytes are the finest split there is: the fence, the three bytes of U+3000 and the
    // escapes arrive in parts, so the reader has to remember where it stands between calls.
    for (std::size_t i = 0; i < answer.size(); ++i)
        for (const auto& title : titles_of(reader.add(answer.substr(i, 1)))) {
            got.push_back(title);
            // Kept as a count of bytes, so the byte that released the item is at this value minus
            // one.
            sent_after.push_back(i + 1);
        }
    EXPECT_EQ(got, (std::vector<std::string>{"a ]} \" [{", "b"}));
    // Each item as soon as the next element's first byte has come; the last one never.
    ASSERT_EQ(sent_after.size(), 2u);
    EXPECT_EQ(answer[sent_after[0] - 1], '[');
    EXPECT_EQ(answer.substr(sent_after[0] - 1, second.size()), second);
    EXPECT_EQ(answer.substr(sent_after[1] - 1, 2), "{\"");
    // The third item has arrived in full, the list's closing bracket too, and is still not handed
    // out: an item leaves when a next element begins, and none follows it.
    EXPECT_EQ(reader.taken(), 2u);
    // text() keeps the raw answer, fence and blanks included, not just the part read as items.
    EXPECT_EQ(reader.text(), answer);
}

TEST(DumpAnswerReader, SendsNothingMoreOnceTheTextIsNoListOfItems) {
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> titles;  // every item answered, in order
    };
    // Pieces matter as much as bytes. In the first row b waits until the second piece opens
    // another item, and c is never followed by one. In the third row the second piece would
    // release b, but it also brings an item without a title, so b is held back and only a, sent
    // earlier, remains.
    const Case cases[] = {
        {{"[{\"title\":\"a\"},{\"title\":\"b\"},", "{\"title\":\"c\"}"}, {"a", "b"}},
        // An element that does not decode: nothing of its piece goes, nor later.
        {{"[{\"title\":\"a\"},", "{\"notes\":\"x\"},{\"title\":\"c\"},{"}, {}},
        {{"[{\"title\":\"a\"},{\"title\":\"b\"},", "{\"notes\":\"x\"},", "{\"title\":\"c\"},{"},
         {"a"}},
        {{"```JSON\n[{\"title\":\"a\"},{\"title\":\"b\"}"}, {}},
        {{"好的：[{\"title\":\"a\"},{\"title\":\"b\"}"}, {}},
        {{"[{\"title\":\"a\"}}, {\"title\":\"b\"}"}, {}},
        {{"[{\"title\":\"a\"}, 5, {\"title\":\"b\"}"}, {}},
        {{"[{\"title\":\"a\"},{\"title\":\"b\"}]", "x"}, {"a"}},
        {{"[{\"title\":\"a\"},{\"title\":\"b\"}]x"}, {}},
        {{"[", " ]"}, {}},
    };
    // The two rows with an x after the list hold the same bytes and differ only in the split: with
    // x in a later piece a has already gone out, with x in the same piece nothing does.
    for (const auto& c : cases) {
        DumpAnswerReader reader;
        std::vector<std::string> got;
        for (const auto& p : c.pieces)
            for (const auto& t : titles_of(reader.add(p))) got.push_back(t);
        EXPECT_EQ(got, c.titles) << c.pieces[0];
    }
}


TEST(DumpAnswerReader, CallsATextBrokenOnlyWhenNothingThatFollowsCanMakeItAList) {
    struct Case {
        std::string text;
        bool broken;
    };
    // After the list only blanks and one closing fence may follow. Two backticks at the end can
    // still grow to three, so that text is not broken, but two and a blank cannot, and four are
    // too many. An item cut inside a key is still open, while a closed item without a title is
    // final.
    const Case cases[] = {
        {"", false},
        {"  ```json\n[{\"title\":\"a\"},{\"ti", false},
        {"[{\"title\":\"a\"}]\n``", false},
        {"[{\"title\":\"a\"}]\n```\n", false},
        {"[{\"title\":\"a\"}] x", true},
        {"[{\"title\":\"a\"}]\n`` ", true},
        {"[{\"title\":\"a\"}]\n````", true},
        {"[{\"title\":\"a\"}]\n``` ```", true},
        {"好的：[", true},
        {"[{\"notes\":\"x\"},", true},
    };
    for (const auto& c : cases) {
        DumpAnswerReader reader;
        (void)reader.add(c.text);
        EXPECT_EQ(reader.broken(), c.broken) << c.text;
    }
}

}  // namespace
}  // namespace kelmora::ai
