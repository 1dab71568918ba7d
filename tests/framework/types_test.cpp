// Value types: String, Array, Datetime and Buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "framework/Array.h"
#include "framework/Buffer.h"
#include "framework/Datetime.h"
#include "framework/String.h"
#include "framework/Time.h"

using namespace CPTA;

namespace {

std::string repeat(char c, size_t n) {
    return std::string(n, c);
}

}  // namespace

// Lengths 31 to 33 straddle the 32-character growth step; a string built from text and one built a
// character at a time must agree after one more append.
TEST(String, FillingToTheCapacityAndOneMore) {
    for (size_t n : {31, 32, 33, 64}) {
        String s(repeat('x', n).c_str());
        String t;
        for (size_t i = 0; i < n; i++)
            t.append('x');
        s.append('y');
        t.append('y');
        EXPECT_EQ(repeat('x', n) + "y", s.c_str());
        EXPECT_EQ(s, t);
    }
}

// The copies share one buffer, shown by the equal c_str pointers. Each modifying call gives only
// its own copy new storage, so a ends up sole owner with count 1. clear() falls back to the static
// empty string rather than keeping storage.
TEST(String, ModifyingASharedStringLeavesItsCopiesAlone) {
    String a("abc");
    String b(a), c(a), d(a), e(a), f(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    b.append("def");
    c.set(0, 'X');
    d.remove(1);
    e.clear();
    f.assign("zz");
    EXPECT_EQ("abcdef", b);
    EXPECT_EQ("Xbc", c);
    EXPECT_EQ("a", d);
    EXPECT_TRUE(e.is_static_empty());
    EXPECT_EQ("zz", f);
    EXPECT_EQ("abc", a);
    EXPECT_EQ(1u, a.ref_count());
}

TEST(String, AppendingFromItselfSurvivesReallocation) {
    String s(repeat('a', 30).c_str());
    // Thirty characters plus ten gives forty, beyond the old buffer, so the source must be read
    // before that buffer goes away.
    s.append(s.c_str() + 10, 10);  // grows past 32: the source moves
    EXPECT_EQ(repeat('a', 40), s.c_str());
    s.append(s);
    EXPECT_EQ(repeat('a', 80), s.c_str());
    // Assigning from the last ten characters of the same string leaves ten.
    s.assign(s.c_str() + 70);
    EXPECT_EQ(repeat('a', 10), s.c_str());
}

// find returns an index or npos. substr and remove clamp out-of-range positions: substr at the end
// or past it gives empty, and remove past the end changes nothing. equal with a length compares
// only that many characters, equali ignores case, and an empty String equals null.
TEST(String, SearchCompareAndRemoveOutOfRange) {
    String s("abcabc");
    EXPECT_EQ(4u, s.find('b', 2));
    EXPECT_EQ(2u, s.find("cab"));
    EXPECT_EQ(String::npos, s.find(String("abcabcd")));
    EXPECT_EQ(String::npos, s.find('a', 100));
    EXPECT_EQ("ca", s.substr(2, 2));
    EXPECT_EQ("", s.substr(6));
    EXPECT_EQ("", s.substr(99, 3));

    String r(s);
    r.remove(1, 2);
    EXPECT_EQ("aabc", r);
    r.remove(10, 1);
    EXPECT_EQ("aabc", r);

    EXPECT_FALSE(s.equal("abcab"));
    EXPECT_TRUE(s.equal("abcabc and more", 6));
    EXPECT_FALSE(s.equal(3, "abd", 3));
    EXPECT_TRUE(s.equali(2, "CA", 2));
    EXPECT_FALSE(s.equali("ABCAB"));
    EXPECT_TRUE(String().equal(nullptr));
}

TEST(String, BoundedCopy) {
    char buf[8];
    // strlcpy returns the source length, 11, and copies 7 characters plus the terminator into 8
    // bytes; with size 0 it writes nothing yet still returns 3.
    EXPECT_EQ(11u, strlcpy(buf, "hello world", sizeof(buf)));
    EXPECT_STREQ("hello w", buf);
    EXPECT_EQ(3u, strlcpy(buf, "abc", 0));
    EXPECT_STREQ("hello w", buf);
}

namespace {

// An element type with a live count, to see that construction and
// destruction balance.
struct Counted {
    // Counts live objects, so an extra or missing destruction shows up as a nonzero total.
    static int live;
    String text;
    int n;

    Counted(int n_ = 0) : text("counted"), n(n_) { live++; }
    Counted(const Counted& x) : text(x.text), n(x.n) { live++; }
    ~Counted() { live--; }
    bool operator==(const Counted& x) const { return n == x.n; }
};
int Counted::live = 0;

}  // namespace

TEST(Array, FindUsesElementEquality) {
    Array<real64> r;  // reals compare as numbers, not bytes
    r.append(0.0);
    EXPECT_EQ(0u, r.find(-0.0));
    // A missing element gives size_t(-1).
    EXPECT_EQ(size_t(-1), r.find(1.0));
    Array<real64> r2;
    r2.append(-0.0);
    EXPECT_TRUE(r == r2);
}

// Eight appends fill the capacity exactly, so appending a[3] reallocates while reading it. The
// insert then copies a[5] to a[8] (s5, s6, s7, s3) to the front: 9 + 4 = 13.
TEST(Array, ElementsFromItselfSurviveReallocation) {
    Array<String> a;
    for (int i = 0; i < 8; i++)
        a.append(String("s", std::to_string(i).c_str()));
    ASSERT_EQ(8u, a.capacity());
    a.append(a[3]);  // grows: a[3] moves
    a.insert(0, a.data() + 5, 4);
    ASSERT_EQ(13u, a.size());
    const char* expect[] = {"s5", "s6", "s7", "s3", "s0", "s1", "s2",
                            "s3", "s4", "s5", "s6", "s7", "s3"};
    for (size_t i = 0; i < 13; i++)
        EXPECT_EQ(expect[i], a[i]) << i;

    Array<String> s;
    s.append("keep");
    // The fill value refers into the array, which moves when it grows from 1 to 9 elements.
    s.resize(9, s[0]);  // the fill lives in the array itself
    EXPECT_EQ("keep", s[8]);
    Array<uint16> n;
    // Trace: resize(2, 7) gives 7,7; resize(1) gives 7; resize(3) gives 7,0,0, so elements added
    // without a fill are zero.
    n.resize(2, 7);
    n.resize(1);
    n.resize(3);
    EXPECT_EQ(7, n[0]);
    EXPECT_EQ(0, n[2]);
}

TEST(Array, CopiesAreDeepAndElementsBalance) {
    {
        Array<Counted> a;
        for (int i = 0; i < 20; i++)
            a.append(Counted(i));
        Array<Counted> b(a);
        b[0].n = 100;
        EXPECT_EQ(0, a[0].n);
        EXPECT_FALSE(a == b);
        b = a;
        EXPECT_TRUE(a == b);
        a.remove(0, 10);
        a.resize(15, Counted(1));
        // Trace: b's copy adds 20 to a's 20, and b = a keeps 20 each. Removing 10 leaves a with
        // 10, and resize adds 5, so a has 15 and b 20, giving 35; the temporary fill value is
        // already gone.
        EXPECT_EQ(35, Counted::live);
    }
    EXPECT_EQ(0, Counted::live);
}

// Local time with daylight saving, without depending on installed zone files.
[[maybe_unused]] const bool _local_time_zone = [] {
    // POSIX TZ rule: one hour east of UTC, two in summer, switching on the last Sundays of March
    // and October. It is set during static initialization, before any test runs.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    return true;
}();

// The text has 14 digits yyyymmddhhmmss, '.', 6 microsecond digits, then a sign and a 3-digit
// offset in minutes; ':' marks an interval whose digits are days, hours, minutes and seconds. Here
// the interval is 1 day 2 h 3 min 4 s plus 5 µs.
TEST(Datetime, TextRoundTrips) {
    const char* texts[] = {
        "20240131235959.123456+060",  // winter
        "20240715120000.000001+120",  // summer
        "19600101000000.000000+000",  // before the epoch
        "20000229060708.999999-300",  // leap day
        "00000001020304.000005:000",  // interval
    };
    for (const char* text : texts) {
        Datetime d;
        ASSERT_TRUE(d.set(text)) << text;
        EXPECT_EQ(text, d.ascii()) << text;
    }
    Datetime i("00000001020304.000005:000");
    EXPECT_TRUE(i.is_interval());
    EXPECT_EQ(Datetime::DAY + 2 * Datetime::HOUR + 3 * Datetime::MIN + 4 * Datetime::SEC + 5,
              i.usec());
}

TEST(Datetime, MalformedTextIsRejectedAndLeavesTheValue) {
    const char* bad[] = {
        nullptr,
        "",
        "2024013123595.123456+060",    // 24 characters
        "20240131235959.1234567+060",  // 26 characters
        "2024013123595X.123456+060",   // letter in the seconds
        "X0240131235959.123456+060",   // letter in the year
        "20240131235959.12345a+060",   // letter in the microseconds
        "20240131235959.123456+06x",   // letter in the offset
        "20240131235959 123456+060",   // no '.'
        "00000001020304.000005:001",   // interval not ending in 000
        "0000000102030X.000005:000",   // letter in an interval
        "20240131235959.123456*060",   // neither ':', '+' nor '-'
        "00000000000000.000000+000",   // month and day 00
        "20241301000000.000000+000",   // month 13
        "20240132000000.000000+000",   // day 32
        "20260229000000.000000+000",   // February 29 of a common year
        "20240431000000.000000+000",   // April 31
        "20240131240000.000000+000",   // hour 24
        "99999999990000.000000:000",   // interval of 99 hours
        "00000000006000.000000:000",   // 60 minutes
        "00000000000060.000000:000",   // 60 seconds
    };
    Datetime d("20240131235959.123456+060");
    Datetime before(d);
    // Every rejected text must leave the earlier value untouched.
    for (const char* text : bad) {
        EXPECT_FALSE(d.set(text)) << (text ? text : "(null)");
        EXPECT_EQ(before, d);
    }
    // Unparsable text given to the constructor yields a zero timestamp.
    Datetime z("not a date");
    EXPECT_TRUE(z.is_timestamp());
    EXPECT_EQ(0u, z.usec());
}

TEST(Datetime, NowIsALocalTimestamp) {
    uint64 before = Time::now();
    Datetime now = Datetime::now();
    uint64 after = Time::now();
    EXPECT_TRUE(now.is_timestamp());
    EXPECT_GE(now.usec(), before);
    // The value lies between two Time::now readings, so both use the same clock.
    EXPECT_LE(now.usec(), after);
    time_t t = time_t(now.usec() / Datetime::SEC);
    struct tm tm;
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds and offset() in minutes; under the zone set above it can only be 60
    // or 120.
    EXPECT_EQ(tm.tm_gmtoff / 60, now.offset());
    EXPECT_TRUE(now.offset() == 60 || now.offset() == 120);
}

TEST(Buffer, FormatGrowsToFitLongText) {
    Buffer b;
    b.append("x:", 2);
    std::string big = repeat('y', 5000);
    // format appends after the existing "x:" and returns the count it added: 5000 + 2 = 5002, not
    // the total of 5004.
    EXPECT_EQ(5002, b.format("%s%d", big.c_str(), 42));
    EXPECT_EQ("x:" + big + "42", b.c_str());
}
