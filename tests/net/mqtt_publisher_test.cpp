// The MQTT publisher against a real mosquitto broker on a loopback port.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mqtt_broker.h"
#include "net/mqtt_publisher.h"
#include "settings/texts.h"

namespace {

class MqttPublisherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(kMosquitto, X_OK), 0) << "the mosquitto broker is not installed";
        char tmpl[] = "/tmp/zel_mqtt_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

zel::LiveCount Count(int32_t cpm) {
    zel::LiveCount c;
    c.counter = {zel::CVORN8, 1234, "vorn8_01234"};
    c.time = zel::EncodeDateTime(2026, 1, 5, 10, 31, 0);
    c.cpm = cpm;
    c.factor = 0.0057;
    return c;
}

// 100,000 counts while the broker is unreachable: each is taken at once, the queue never holds
// more than its bound, the newest are kept, and once the broker is there they arrive in order;
// the journal tells once of the loss, of the return and of the counts dropped.
TEST_F(MqttPublisherTest, BoundedQueueKeepsTheNewestCountsWhileTheBrokerIsAway) {
    MosquittoBroker broker(dir_);
    zel::MqttSettings s;
    s.host = "127.0.0.1";
    s.port = broker.port(); // not started yet: nobody listens
    std::vector<std::string> journal;
    auto p = std::make_unique<zel::MqttPublisher>(s);
    p->setJournal([&](const std::string& l) { journal.push_back(l); });
    p->counterOnline(Count(0).counter);

    constexpr int kCounts = 100000;
    size_t most = 0;
    for (int i = 0; i < kCounts; ++i) {
        p->count(Count(i));
        if (i % 1000 == 0) most = std::max(most, p->pending());
    }
    EXPECT_LE(most, zel::kMqttQueueCapacity);
    EXPECT_EQ(p->pending(), zel::kMqttQueueCapacity);
    EXPECT_EQ(p->dropped(), kCounts - zel::kMqttQueueCapacity);
    // The first try at the closed port may still be under way on a loaded machine.
    EXPECT_TRUE(MqttSubscriber::waitFor(
        [&] { return p->state() == zel::MqttLinkState::Unreachable; }, 10000));

    ASSERT_TRUE(broker.start());
    MqttSubscriber sub(broker.port());
    ASSERT_TRUE(sub.ready());
    const std::string topic = "zelvanor/vorn8_01234/state";
    // The publisher may get through before the subscriber has subscribed: what the subscriber
    // sees must still be the newest counts, consecutive and in order, up to the last one.
    auto last = [&] {
        const auto v = sub.on(topic);
        return v.empty() ? -1 : nlohmann::json::parse(v.back().payload)["cpm"].get<int>();
    };
    ASSERT_TRUE(MqttSubscriber::waitFor([&] { return last() == kCounts - 1; }, 30000))
        << sub.on(topic).size() << " received";
    p->tick();
    const auto states = sub.on(topic);
    ASSERT_FALSE(states.empty());
    int expected = nlohmann::json::parse(states.front().payload)["cpm"].get<int>();
    EXPECT_GE(expected, kCounts - static_cast<int>(zel::kMqttQueueCapacity));
    for (const auto& m : states) {
        const auto j = nlohmann::json::parse(m.payload);
        ASSERT_EQ(j["cpm"].get<int>(), expected) << "out of order or missing";
        EXPECT_FALSE(m.retained);
        ++expected;
    }
    EXPECT_EQ(expected, kCounts);
    p->stop();
    p->tick();

    auto told = [&](zel::ProgramText t) {
        size_t n = 0;
        for (const auto& l : journal)
            n += l.rfind(zel::GetProgramText(t), 0) == 0;
        return n;
    };
    EXPECT_EQ(told(zel::ProgramText::MqttBrokerLost), 1u);
    EXPECT_EQ(told(zel::ProgramText::MqttBrokerBack), 1u);
    ASSERT_EQ(told(zel::ProgramText::MqttCountsDropped), 1u);
    for (const auto& l : journal) {
        if (l.rfind(zel::GetProgramText(zel::ProgramText::MqttCountsDropped), 0) == 0) {
            EXPECT_NE(l.find("90000"), std::string::npos) << l;
        }
    }
    EXPECT_EQ(told(zel::ProgramText::MqttCountsUnsent), 0u);
}

// The connection test of the settings page: what it tells for each kind of broker.
TEST_F(MqttPublisherTest, ConnectionTestNamesWhatWentWrong) {
    ASSERT_TRUE(MakeTestCertificates(dir_));
    ASSERT_TRUE(Shell("mosquitto_passwd -b -c '" + dir_ + "/passwd' zel 's3cret:@' >/dev/null"));
    MosquittoBroker::Options secure;
    secure.passwordFile = dir_ + "/passwd";
    secure.tlsDir = dir_;
    MosquittoBroker tls(dir_, secure);
    ASSERT_TRUE(tls.start()) << tls.log();
    const int closed = FreeLoopbackPort();

    struct Case {
        const char* what;
        std::string url;
        std::string ca;
        zel::MqttProblem::Kind kind;
    } cases[] = {
        {"right password and CA", "mqtts://zel:s3cret%3A%40@127.0.0.1:", dir_ + "/ca.crt",
         zel::MqttProblem::None},
        {"wrong password", "mqtts://zel:wrong@127.0.0.1:", dir_ + "/ca.crt",
         zel::MqttProblem::Refused},
        {"no password", "mqtts://127.0.0.1:", dir_ + "/ca.crt", zel::MqttProblem::Refused},
        {"self-signed CA not given", "mqtts://zel:s3cret%3A%40@127.0.0.1:", "",
         zel::MqttProblem::Tls},
        {"plain MQTT to a TLS port", "mqtt://zel:s3cret%3A%40@127.0.0.1:", "",
         zel::MqttProblem::Lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zel::MqttSettings s;
        std::string why;
        ASSERT_TRUE(zel::ParseMqttUrl(c.url + std::to_string(tls.tlsPort()), s, why)) << why;
        s.caFile = c.ca;
        const zel::MqttProblem p = zel::MqttTryConnect(s, 5000);
        EXPECT_EQ(p.kind, c.kind) << zel::MqttProblemText(p);
        if (c.kind != zel::MqttProblem::None) {
            EXPECT_FALSE(zel::MqttProblemText(p).empty());
        }
    }

    zel::MqttSettings s;
    s.host = "127.0.0.1";
    s.port = closed;
    const zel::MqttProblem p = zel::MqttTryConnect(s, 5000);
    EXPECT_EQ(p.kind, zel::MqttProblem::System);
    EXPECT_EQ(p.code, ECONNREFUSED);
}

} // namespace
