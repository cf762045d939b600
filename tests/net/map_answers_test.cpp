// What each map's answer means, and the words of it that reach the journal.
#include <gtest/gtest.h>

#include "base/text_util.h"
#include "net/map_services.h"

namespace zel {
namespace {

HttpResult Answer(long status, const std::string& body) {
    HttpResult r;
    r.status = status;
    r.body = body;
    return r;
}

HttpResult Failed(HttpFailure f, const std::string& error = "") {
    HttpResult r;
    r.failure = f;
    r.error = error;
    return r;
}

struct AnswerCase {
    const char* what;
    MapService service;
    HttpResult result;
    UploadProblem problem;
    const char* detail;
};

UploadOutcome OutcomeOf(MapService s, const HttpResult& r) {
    switch (s) {
    case MapService::Radmon:
        return RadmonOutcome(r);
    case MapService::Gmcmap:
        return GmcmapOutcome(r);
    case MapService::Safecast:
        return SafecastOutcome(r);
    }
    return {};
}

TEST(MapAnswers, EachServiceSuccessAndRefusalsInWords) {
    using P = UploadProblem;
    using S = MapService;
    const AnswerCase cases[] = {
        {"radmon ok", S::Radmon, Answer(200, "OK<br>"), P::None, ""},
        {"radmon login", S::Radmon, Answer(200, "Incorrect login."), P::LoginRefused, ""},
        {"radmon other words", S::Radmon,
         Answer(200, "<html><b>Too   many</b>\r\n requests</html>"), P::Refused,
         "Too many requests"},
        {"radmon OK in an error page", S::Radmon, Answer(500, "OK?"), P::Refused, "OK?"},
        {"radmon empty 503", S::Radmon, Answer(503, ""), P::HttpStatus, "503"},
        {"radmon empty 200", S::Radmon, Answer(200, " \r\n"), P::HttpStatus, "200"},
        {"gmcmap ok in a page", S::Gmcmap, Answer(200, "<!--x-->OK.ERR0"), P::None, ""},
        {"gmcmap account", S::Gmcmap, Answer(200, "Error.ERR1"), P::UnknownAccount, ""},
        {"gmcmap counter", S::Gmcmap, Answer(200, "ERR2."), P::UnknownCounter, ""},
        {"gmcmap request", S::Gmcmap, Answer(200, "ERR3"), P::BadRequest, ""},
        {"gmcmap other", S::Gmcmap, Answer(200, "Server busy"), P::Refused, "Server busy"},
        {"gmcmap 404", S::Gmcmap, Answer(404, "<h1>Not Found</h1>"), P::Refused, "Not Found"},
        {"safecast created", S::Safecast, Answer(201, "{\"id\":1}"), P::None, ""},
        {"safecast 200 is not created", S::Safecast, Answer(200, ""), P::HttpStatus, "200"},
        {"safecast key", S::Safecast, Answer(401, "{\"error\":\"x\"}"), P::KeyRefused, ""},
        {"safecast forbidden", S::Safecast, Answer(403, ""), P::KeyRefused, ""},
        {"safecast invalid", S::Safecast,
         Answer(422, "{\"errors\":{\"value\":[\"can't be blank\"]}}"), P::Refused,
         "{\"errors\":{\"value\":[\"can't be blank\"]}}"},
        {"no answer", S::Radmon, Failed(HttpFailure::NoAnswer, "Timeout"), P::NoAnswer, ""},
        {"refused connection", S::Gmcmap, Failed(HttpFailure::CannotConnect, "Couldn't connect"),
         P::CannotConnect, "Couldn't connect"},
        {"tls", S::Safecast, Failed(HttpFailure::Network, "SSL connect error"), P::Network,
         "SSL connect error"},
        {"stopping", S::Safecast, Failed(HttpFailure::Aborted), P::Aborted, ""},
    };
    for (const auto& c : cases) {
        const UploadOutcome o = OutcomeOf(c.service, c.result);
        EXPECT_EQ(o.problem, c.problem) << c.what;
        EXPECT_EQ(o.detail, c.detail) << c.what;
    }
}

TEST(MapAnswers, WordsOfALongPageAreCutOnACharacterBoundary) {
    const std::string page = "<html><body><p>" + std::string(119, 'a') + "é and more</p>";
    // 119 letters, then "é" (two bytes) would pass 120: the cut falls before it.
    EXPECT_EQ(AnswerWords(page), std::string(119, 'a') + "…");
    EXPECT_EQ(AnswerWords(std::string(120, 'b') + " c"), std::string(120, 'b') + "…");
    EXPECT_EQ(AnswerWords("a<br/>b"), "a b");
    EXPECT_EQ(AnswerWords("  lead and trail  "), "lead and trail");
}

TEST(MapAnswers, UtcTimesOfTheServices) {
    // 2026-03-29 01:30:05 UTC: the night the clocks change in Europe, which UTC ignores.
    EXPECT_EQ(UtcText(1774747805, ' '), "2026-03-29 01:30:05");
    EXPECT_EQ(UtcText(1774747805, 'T'), "2026-03-29T01:30:05Z");
    EXPECT_EQ(UtcText(0, 'T'), "1970-01-01T00:00:00Z");
}

TEST(MapAnswers, AddressesKeepNoSecretAndEncodeEverythingButTheUnreserved) {
    EXPECT_EQ(UrlHost("https://radmon.org/radmon.php?user=a&password=b"), "radmon.org");
    EXPECT_EQ(UrlHost("http://u:secret@127.0.0.1:8080/log2.asp"), "127.0.0.1:8080");
    EXPECT_EQ(UrlHost("http://mirror.example"), "mirror.example");
    EXPECT_EQ(PercentEncode("a b&c=d/é~-._"), "a%20b%26c%3Dd%2F%C3%A9~-._");
}

} // namespace
} // namespace zel
