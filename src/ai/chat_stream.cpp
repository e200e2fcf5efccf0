/*
 * Turns the body of a streamed answer into text callbacks and one final verdict. The first piece
 * fixes, from the head, whether the body goes through the event reader or is gathered as an error
 * page. While the transfer runs, feed only records what it met and answers whether to go on;
 * outcome reads that record, so it belongs after the transfer's end.
 */
#include "ai/chat_stream.hpp"

#include "ai/chat_answer.hpp"
#include "ipc/decode.hpp"
#include "json/reader.hpp"
#include "util.hpp"

namespace kelmora::ai {

namespace {

constexpr std::string_view kStreamTooLong = "the streamed answer is longer than 8 MiB";

}  // namespace

http::Taken ChatStreamDecoder::feed(const http::Head& head, std::string_view bytes) {
    if (!decided_) {
        decided_ = true;
        events_ = is_success(head.status) && is_event_stream(head.content_type);
    }
    if (events_)
        return feed_events(bytes);
    // An error page or a proxy's body: what fits is read, then the connection goes.
    other_body_.append(bytes.substr(0, kMaxErrorBody - other_body_.size()));
    // The kept size never passes kMaxErrorBody, so the subtraction above cannot wrap. Filling the
    // limit exactly also stops the transfer.
    return other_body_.size() < kMaxErrorBody ? http::Taken::Progress : http::Taken::Stop;
}

http::Taken ChatStreamDecoder::feed_events(std::string_view bytes) {
    using http::Taken;
    Taken taken = Taken::Filler;
    for (const auto& event : reader_.feed(bytes)) {
        if (event.data == "[DONE]") {
            done_ = true;
            return Taken::Stop;
        }
        auto doc = json::read_document(event.data);
        if (!doc) {
            failure_ = cat(kDeserialize, doc.error().text());
            return Taken::Stop;
        }
        if (!doc->is_object()) {
            failure_ = cat(kDeserialize, ipc::invalid_type(*doc, "a chat completion chunk"));
            return Taken::Stop;
        }
        if (doc->get_object().contains("error")) {
            auto text = error_object_text(*doc);
            failure_ = text ? *text : cat(kDeserialize, text.error());
            return Taken::Stop;
        }
        auto choice = first_choice(doc->get_object(), "delta", false);
        if (!choice) {
            failure_ = cat(kDeserialize, choice.error());
            return Taken::Stop;
        }
        if (choice->content) {
            // Compared by subtraction so that no sum can overflow. With 8388600 bytes counted, a
            // piece of 8 still fits and one of 9 fails before on_text sees it.
            if (choice->content->size() > kMaxReplyBytes - answer_bytes_) {
                failure_ = std::string(kStreamTooLong);
                return Taken::Stop;
            }
            answer_bytes_ += choice->content->size();
            on_text_(*choice->content);
            if (!choice->content->empty())
                taken = Taken::Progress;
            if (keep_reading_ && !(*keep_reading_)()) {
                stopped_ = true;
                return Taken::Stop;
            }
        }
        if (choice->finished)
            finished_ = true;
    }
    // Looked at after the events of the same call, so their text is delivered first.
    if (reader_.failure()) {
        failure_ = *reader_.failure();
        return Taken::Stop;
    }
    return taken;
}

StreamOutcome ChatStreamDecoder::outcome(
    const std::expected<http::Outcome, std::string>& transfer) const {
    // The decoder's own reasons come before the transfer's result, so a broken connection cannot
    // hide them or undo a "[DONE]". A finish reason is weaker: it counts only when the transfer
    // itself succeeded.
    if (stopped_)
        return {StreamEnd::Stopped, {}};
    if (failure_)
        return {StreamEnd::Failed, *failure_};
    if (done_)
        return {};
    if (!transfer)
        return {StreamEnd::Failed, cat("http error: ", transfer.error())};
    const auto& head = transfer->head;
    if (!is_success(head.status))
        return {StreamEnd::Failed, error_body_text(other_body_)};
    if (!is_event_stream(head.content_type))
        return {StreamEnd::Failed, cat("invalid content type \"", head.content_type,
                                       "\", expected text/event-stream")};
    if (finished_)
        return {};
    return {StreamEnd::Failed, std::string("the stream ended before its end marker")};
}

}  // namespace kelmora::ai
