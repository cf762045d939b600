// zelvanor-cli log publishing a simulated counter's counts to a real mosquitto broker: the
// Home Assistant announcement, the availability, one state message per count across broker
// outages, and a broker that wants a password over TLS.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "child_process.h"
#include "mqtt_broker.h"

namespace {

class MqttE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(kMosquitto, X_OK), 0) << "the mosquitto broker is not installed";
        char tmpl[] = "/tmp/zel_mqtt_e2e_XXXXXX";
        dir_ = mkdtemp(tmpl);
        data_ = dir_ + "/data/";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A VORN8 that counts every 1.5 s: slow enough for the identification and factor requests.
    std::string StartSim(std::unique_ptr<Child>& sim, const char* serial) {
        sim = std::make_unique<Child>(
            ZEL_SIM, std::vector<std::string>{"--model", "VORN8", "--serial", serial, "--period-ms",
                                              "1500", "--factor", "0.0057"});
        sim->WaitFor([](const std::string&) { return true; }, 5000);
        return sim->lines.empty() ? "" : sim->lines.front();
    }

    std::string dir_, data_;
};

std::string Dump(const Child& c) {
    std::string s = "program output:\n";
    for (const auto& l : c.lines)
        s += "  " + l + "\n";
    return s;
}

// The values of the counts the logger journalled, in order.
std::vector<int> JournalledCounts(const Child& cli) {
    std::vector<int> v;
    for (const auto& l : cli.lines)
        if (l.rfind("<- CM=", 0) == 0) v.push_back(std::stoi(l.substr(6)));
    return v;
}

// Live messages on a topic, without the retained copies a (re)subscription brings. On a state
// topic every count's payload is unique (its time): a payload seen before is a redelivery, which
// QoS 1 allows after a broken connection (by the publisher, or by the broker to the subscriber).
std::vector<std::string> Live(MqttSubscriber& sub, const std::string& topic) {
    std::vector<std::string> v;
    const bool state = topic.ends_with("/state");
    for (const auto& m : sub.on(topic))
        if (!m.retained && (!state || std::find(v.begin(), v.end(), m.payload) == v.end()))
            v.push_back(m.payload);
    return v;
}

void CheckDiscovery(MqttSubscriber& sub, const std::string& id) {
    const struct {
        const char* sensor;
        const char* unit;
    } sensors[] = {{"cpm", "CPM"}, {"usvh", "µSv/h"}};
    for (const auto& s : sensors) {
        SCOPED_TRACE(s.sensor);
        const auto configs =
            sub.on("homeassistant/sensor/zelvanor_" + id + "/" + s.sensor + "/config");
        ASSERT_FALSE(configs.empty());
        const auto j = nlohmann::json::parse(configs.back().payload);
        for (const char* key : {"name", "unique_id", "state_topic", "value_template",
                                "unit_of_measurement", "state_class", "icon", "availability_topic",
                                "payload_available", "payload_not_available", "device"})
            EXPECT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j["unique_id"], "zelvanor_" + id + "_" + s.sensor);
        EXPECT_EQ(j["state_topic"], "zelvanor/" + id + "/state");
        EXPECT_EQ(j["value_template"], std::string("{{ value_json.") + s.sensor + " }}");
        EXPECT_EQ(j["unit_of_measurement"], s.unit);
        EXPECT_EQ(j["state_class"], "measurement");
        EXPECT_EQ(j["icon"], "mdi:radioactive");
        EXPECT_EQ(j["availability_topic"], "zelvanor/" + id + "/status");
        EXPECT_EQ(j["payload_available"], "online");
        EXPECT_EQ(j["payload_not_available"], "offline");
        EXPECT_FALSE(j.contains("device_class"));
        for (const char* key : {"identifiers", "name", "model", "sw_version"})
            EXPECT_TRUE(j["device"].contains(key)) << key;
        EXPECT_EQ(j["device"]["model"], "VORN8");
    }
}

// The broker is away at the start and once more later: the logger goes on, and every count
// reaches the subscriber in order, with its value, dose rate and time.
TEST_F(MqttE2E, EveryCountArrivesInOrderAcrossBrokerOutages) {
    MosquittoBroker::Options persistent;
    persistent.persistent = true;
    MosquittoBroker broker(dir_, persistent);
    {
        // The subscriber's session is kept by the broker, so that what is published while the
        // subscriber waits for the restarted broker is kept for it.
        ASSERT_TRUE(broker.start()) << broker.log();
        MqttSubscriber first(broker.port(), "zel-e2e");
        ASSERT_TRUE(first.ready());
    }
    broker.stop();

    std::unique_ptr<Child> sim;
    const std::string port = StartSim(sim, "4321");
    ASSERT_FALSE(port.empty());
    Child cli(ZEL_CLI, {"log", "--port", port, "--line", "1", "--dir", data_, "--mqtt",
                        "mqtt://127.0.0.1:" + std::to_string(broker.port())});
    ASSERT_TRUE(cli.started());
    auto countsAtLeast = [&](size_t n) {
        return cli.WaitFor([&](const std::string&) { return JournalledCounts(cli).size() >= n; },
                           30000);
    };
    // Unreachable broker: told once, and logging goes on.
    ASSERT_TRUE(countsAtLeast(2)) << Dump(cli);
    ASSERT_TRUE(broker.start()) << broker.log();
    MqttSubscriber sub(broker.port(), "zel-e2e");
    ASSERT_TRUE(sub.ready());
    const std::string state = "zelvanor/vorn8_04321/state";
    // After a long first outage the publisher's back-off may be up to 16 s.
    ASSERT_TRUE(MqttSubscriber::waitFor([&] { return Live(sub, state).size() >= 2; }, 30000))
        << Dump(cli);

    // Away again for a few counts.
    ASSERT_TRUE(countsAtLeast(JournalledCounts(cli).size() + 1));
    broker.stop();
    ASSERT_TRUE(countsAtLeast(JournalledCounts(cli).size() + 2)) << Dump(cli);
    ASSERT_TRUE(broker.start()) << broker.log();
    ASSERT_TRUE(countsAtLeast(JournalledCounts(cli).size() + 1));
    ASSERT_TRUE(MqttSubscriber::waitFor(
        [&] {
            cli.WaitFor([](const std::string&) { return false; }, 50);
            return Live(sub, state).size() >= JournalledCounts(cli).size();
        },
        30000))
        << Dump(cli);
    EXPECT_EQ(cli.Stop(SIGTERM, 15000), 0);
    ASSERT_TRUE(MqttSubscriber::waitFor(
        [&] {
            const auto s = Live(sub, "zelvanor/vorn8_04321/status");
            return !s.empty() && s.back() == "offline";
        },
        15000));

    CheckDiscovery(sub, "vorn8_04321");
    const auto status = Live(sub, "zelvanor/vorn8_04321/status");
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status.front(), "online");
    EXPECT_EQ(status.back(), "offline");

    // One state message per journalled count, in order, with the same values.
    const std::vector<int> counts = JournalledCounts(cli);
    const auto states = Live(sub, state);
    ASSERT_EQ(states.size(), counts.size()) << Dump(cli);
    std::string previous;
    for (size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE(states[i]);
        const auto j = nlohmann::json::parse(states[i]);
        EXPECT_EQ(j["cpm"].get<int>(), counts[i]);
        EXPECT_NEAR(j["usvh"].get<double>(), counts[i] * 0.0057, 0.0005);
        const std::string t = j["time"];
        ASSERT_EQ(t.size(), 25u);
        EXPECT_GT(t, previous);
        previous = t;
    }
    // The broker's loss and return, each told once per outage.
    size_t lost = 0, back = 0;
    for (const auto& l : cli.lines) {
        // The journal speaks the desktop's language: English, or French under fr_FR.
        const bool mqtt = l.find("MQTT") != std::string::npos;
        lost += mqtt && (l.find("unreachable") != std::string::npos ||
                         l.find("injoignable") != std::string::npos);
        back += mqtt && (l.find("reachable again") != std::string::npos ||
                         l.find("de nouveau joignable") != std::string::npos);
    }
    EXPECT_EQ(lost, 2u) << Dump(cli);
    EXPECT_EQ(back, 2u) << Dump(cli);
}

// A broker behind TLS with a private authority that wants a user and password: a wrong one is
// refused in words and publishes nothing; the right one, from a file, is accepted.
TEST_F(MqttE2E, PasswordBrokerOverTlsRefusesTheWrongPasswordAndTakesTheRightOne) {
    ASSERT_TRUE(MakeTestCertificates(dir_));
    ASSERT_TRUE(Shell("mosquitto_passwd -b -c '" + dir_ + "/passwd' zel 'right pass' >/dev/null"));
    MosquittoBroker::Options secure;
    secure.passwordFile = dir_ + "/passwd";
    secure.tlsDir = dir_;
    MosquittoBroker broker(dir_, secure);
    ASSERT_TRUE(broker.start()) << broker.log();
    MqttSubscriber sub(broker.port(), "", "zel", "right pass");
    ASSERT_TRUE(sub.ready());
    std::FILE* f = std::fopen((dir_ + "/mqtt.password").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("right pass\n", f);
    std::fclose(f);

    std::unique_ptr<Child> sim;
    const std::string port = StartSim(sim, "77");
    ASSERT_FALSE(port.empty());
    const std::string url = "mqtts://zel@127.0.0.1:" + std::to_string(broker.tlsPort());
    const std::string status = "zelvanor/vorn8_00077/status";
    {
        Child cli(ZEL_CLI, {"log", "--port", port, "--line", "1", "--dir", data_, "--mqtt",
                            "mqtts://zel:wrong@127.0.0.1:" + std::to_string(broker.tlsPort()),
                            "--mqtt-ca", dir_ + "/ca.crt"});
        ASSERT_TRUE(cli.WaitFor(
            [&](const std::string& l) {
                return l.find(url) != std::string::npos &&
                       (l.find("password") != std::string::npos ||
                        l.find("mot de passe") != std::string::npos);
            },
            15000))
            << Dump(cli);
        EXPECT_EQ(cli.Stop(SIGTERM, 15000), 0);
        EXPECT_TRUE(sub.on(status).empty());
    }
    Child cli(ZEL_CLI,
              {"log", "--port", port, "--line", "1", "--dir", data_, "--mqtt", url,
               "--mqtt-password-file", dir_ + "/mqtt.password", "--mqtt-ca", dir_ + "/ca.crt"});
    ASSERT_TRUE(MqttSubscriber::waitFor(
        [&] {
            cli.WaitFor([](const std::string&) { return false; }, 50);
            return !Live(sub, "zelvanor/vorn8_00077/state").empty();
        },
        15000))
        << Dump(cli);
    EXPECT_EQ(cli.Stop(SIGTERM, 15000), 0);
    ASSERT_TRUE(MqttSubscriber::waitFor([&] { return Live(sub, status).size() >= 2; }, 5000));
    EXPECT_EQ(Live(sub, status), (std::vector<std::string>{"online", "offline"}));
}

} // namespace
