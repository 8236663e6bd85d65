// DNS messages made by hand for the tests: crafted answers, forged ones, a server's replies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net_test {

class DnsMessage {
public:
    DnsMessage& u16(uint16_t v) {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
        return *this;
    }
    DnsMessage& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    DnsMessage& raw(const std::vector<uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A name as labels; with end false it is left open for a pointer.
    DnsMessage& name(const std::string& dotted, bool end = true) {
        size_t start = 0;
        while (start <= dotted.size() && !dotted.empty()) {
            size_t dot = dotted.find('.', start);
            if (dot == std::string::npos) dot = dotted.size();
            bytes.push_back(uint8_t(dot - start));
            bytes.insert(bytes.end(), dotted.begin() + long(start), dotted.begin() + long(dot));
            start = dot + 1;
        }
        if (end) bytes.push_back(0);
        return *this;
    }
    DnsMessage& pointer(uint16_t offset) { return u16(uint16_t(0xC000 | offset)); }
    DnsMessage& header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers,
                       uint16_t authority = 0, uint16_t additional = 0) {
        return u16(id).u16(flags).u16(questions).u16(answers).u16(authority).u16(additional);
    }
    DnsMessage& question(const std::string& host) { return name(host).u16(1).u16(1); }
    // The fixed part and data of a record whose owner was just written.
    DnsMessage& rest(uint16_t type, uint32_t ttl, const std::vector<uint8_t>& data) {
        return u16(type).u16(1).u32(ttl).u16(uint16_t(data.size())).raw(data);
    }
    DnsMessage& a(const std::string& owner, std::vector<uint8_t> address, uint32_t ttl = 60) {
        return name(owner).rest(1, ttl, address);
    }
    DnsMessage& cname(const std::string& owner, const std::string& target, uint32_t ttl = 60) {
        DnsMessage t;
        t.name(target);
        return name(owner).rest(5, ttl, t.bytes);
    }
    // The reply of a server to our query for host: the answers follow.
    static DnsMessage reply(const std::string& host, uint16_t answers, uint16_t id = 8,
                            uint16_t flags = 0x8180, uint16_t authority = 0,
                            uint16_t additional = 0) {
        DnsMessage m;
        m.header(id, flags, 1, answers, authority, additional).question(host);
        return m;
    }
    std::vector<uint8_t> bytes;
};

inline std::string dotted(const int32_t* addresses, int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
        const auto* b = reinterpret_cast<const uint8_t*>(&addresses[i]);
        s += (i ? " " : "") + std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
             std::to_string(b[2]) + "." + std::to_string(b[3]);
    }
    return s;
}

} // namespace net_test
