// The broker address read from a URL, the topics and the payloads the publisher sends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <string>

#include "net/live_publishers.h"
#include "net/mqtt_messages.h"

namespace {

using zel::MqttSettings;

TEST(MqttUrl, ReadsEveryPartAndNamesWhatIsWrong) {
    struct Good {
        const char* url;
        bool tls;
        const char* host;
        int port;
        const char* user;
        const char* password;
    } good[] = {
        {"mqtt://127.0.0.1", false, "127.0.0.1", 1883, "", ""},
        {"mqtts://broker.lan", true, "broker.lan", 8883, "", ""},
        {"mqtt://pi.local:1884", false, "pi.local", 1884, "", ""},
        {"mqtt://zel@pi.local", false, "pi.local", 1883, "zel", ""},
        {"mqtts://zel:s3cret@pi.local:8884", true, "pi.local", 8884, "zel", "s3cret"},
        // A password holding ":" and "@": percent-encoded, or the last "@" ends it.
        {"mqtt://zel:a%40b%3Ac@h", false, "h", 1883, "zel", "a@b:c"},
        {"mqtt://zel:a:b@c@h:1", false, "h", 1, "zel", "a:b@c"},
        {"mqtt://[::1]:1885", false, "::1", 1885, "", ""},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.url);
        MqttSettings s;
        std::string why;
        ASSERT_TRUE(zel::ParseMqttUrl(g.url, s, why)) << why;
        EXPECT_EQ(s.tls, g.tls);
        EXPECT_EQ(s.host, g.host);
        EXPECT_EQ(s.port, g.port);
        EXPECT_EQ(s.user, g.user);
        EXPECT_EQ(s.password, g.password);
        // Written back with the password encoded, it reads as the same broker.
        MqttSettings again;
        ASSERT_TRUE(zel::ParseMqttUrl(zel::MqttFullUrl(s), again, why)) << zel::MqttFullUrl(s);
        EXPECT_EQ(again.host, s.host);
        EXPECT_EQ(again.port, s.port);
        EXPECT_EQ(again.user, s.user);
        EXPECT_EQ(again.password, s.password);
        // The URL shown to people never holds the password.
        if (*g.password) {
            EXPECT_EQ(zel::MqttUrl(s).find(g.password), std::string::npos);
        }
    }

    struct Bad {
        const char* url;
        const char* named; // what the reason must mention
    } bad[] = {
        {"", "mqtt://"},
        {"http://pi.local", "mqtt://"},
        {"pi.local:1883", "mqtt://"},
        {"mqtt://", "host"},
        {"mqtt://:1883", "host"},
        {"mqtt://pi.local:", "port"},
        {"mqtt://pi.local:0", "port"},
        {"mqtt://pi.local:65536", "port"},
        {"mqtt://pi.local:18x3", "port"},
        {"mqtt://pi.local/zelvanor", "path"},
        {"mqtt://:pw@pi.local", "user"},
        {"mqtt://zel:%zz@pi.local", "%"},
        {"mqtt://[::1", "]"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.url);
        MqttSettings s;
        s.host = "untouched";
        std::string why;
        EXPECT_FALSE(zel::ParseMqttUrl(b.url, s, why));
        EXPECT_NE(why.find(b.named), std::string::npos) << why;
        EXPECT_EQ(s.host, "untouched");
    }
}

// Sets TZ for a scope.
class TimeZone {
  public:
    explicit TimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool had_ = false;
    std::string old_;
};

TEST(MqttPayloads, TimeCarriesTheOffsetInForceAtTheCount) {
    struct Case {
        const char* tz;
        zel::TDateTime t;
        const char* iso;
    } cases[] = {
        {"Europe/Paris", zel::EncodeDateTime(2026, 1, 5, 10, 31, 0), "2026-01-05T10:31:00+01:00"},
        {"Europe/Paris", zel::EncodeDateTime(2026, 7, 5, 10, 31, 7), "2026-07-05T10:31:07+02:00"},
        {"UTC", zel::EncodeDateTime(2026, 7, 5, 23, 59, 59), "2026-07-05T23:59:59+00:00"},
        {"America/St_Johns", zel::EncodeDateTime(2026, 1, 5, 8, 0, 0), "2026-01-05T08:00:00-03:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        TimeZone tz(c.tz);
        EXPECT_EQ(zel::IsoLocalTime(c.t), c.iso);
    }
}

TEST(MqttPayloads, StateHoldsTheCountItsDoseRateAndItsTime) {
    TimeZone tz("Europe/Paris");
    zel::LiveCount c;
    c.counter.id = "vorn8_01234";
    c.time = zel::EncodeDateTime(2026, 1, 5, 10, 31, 0);
    c.cpm = 21;
    c.factor = 0.0057;
    const auto j = nlohmann::json::parse(zel::MqttStatePayload(c));
    EXPECT_EQ(j["cpm"], 21);
    EXPECT_DOUBLE_EQ(j["usvh"].get<double>(), 0.120);
    EXPECT_EQ(j["time"], "2026-01-05T10:31:00+01:00");
    EXPECT_EQ(j.size(), 3u);
}

TEST(MqttPayloads, CounterNamesTopicsAndDiscovery) {
    struct Id {
        zel::TTypeCompteur model;
        uint32_t serial;
        const char* id;
    } ids[] = {
        {zel::CVORN8, 1234, "vorn8_01234"},      {zel::GAMMA_SCOUT2, 72467, "gs2_72467"},
        {zel::CVORN10, 123456, "vorn10_123456"}, {zel::Unknown, 55, "unknown"},
        {zel::NotInitialized, 0, "unknown"},
    };
    for (const Id& i : ids)
        EXPECT_EQ(zel::LiveCounterId(i.model, i.serial), i.id);

    MqttSettings s;
    s.prefix = "home/geiger";
    s.haPrefix = "ha";
    s.swVersion = "zelvanor 1.2.3";
    zel::LiveCounter c{zel::CVORN8, 1234, "vorn8_01234"};
    EXPECT_EQ(zel::MqttStateTopic(s, c.id), "home/geiger/vorn8_01234/state");
    EXPECT_EQ(zel::MqttStatusTopic(s, c.id), "home/geiger/vorn8_01234/status");
    EXPECT_EQ(zel::MqttHaStatusTopic(s), "ha/status");

    struct Sensor {
        const char* name;
        const char* unit;
        const char* value;
    } sensors[] = {{"cpm", "CPM", "{{ value_json.cpm }}"},
                   {"usvh", "µSv/h", "{{ value_json.usvh }}"}};
    for (const Sensor& x : sensors) {
        SCOPED_TRACE(x.name);
        EXPECT_EQ(zel::MqttDiscoveryTopic(s, c.id, x.name),
                  std::string("ha/sensor/zelvanor_vorn8_01234/") + x.name + "/config");
        const auto j = nlohmann::json::parse(zel::MqttDiscoveryPayload(s, c, x.name));
        EXPECT_FALSE(j["name"].get<std::string>().empty());
        EXPECT_EQ(j["unique_id"], std::string("zelvanor_vorn8_01234_") + x.name);
        EXPECT_EQ(j["state_topic"], "home/geiger/vorn8_01234/state");
        EXPECT_EQ(j["value_template"], x.value);
        EXPECT_EQ(j["unit_of_measurement"], x.unit);
        EXPECT_EQ(j["state_class"], "measurement");
        EXPECT_EQ(j["icon"], "mdi:radioactive");
        EXPECT_EQ(j["availability_topic"], "home/geiger/vorn8_01234/status");
        EXPECT_EQ(j["payload_available"], "online");
        EXPECT_EQ(j["payload_not_available"], "offline");
        // Home Assistant has no class for radiation and rejects a unit its class does not know.
        EXPECT_FALSE(j.contains("device_class"));
        const auto& d = j["device"];
        EXPECT_EQ(d["identifiers"], nlohmann::json::array({"zelvanor_vorn8_01234"}));
        EXPECT_EQ(d["model"], "VORN8");
        EXPECT_NE(d["name"].get<std::string>().find("01234"), std::string::npos);
        EXPECT_EQ(d["sw_version"], "zelvanor 1.2.3");
        EXPECT_FALSE(d.contains("manufacturer"));
    }
}

} // namespace
