// The library circularBuffer.
#include "advCircularBuffer.h"
#include "luaLibTestSupport.h"
#include "testSupport.h"

TEST_F(LuaLibTest, CircularBufferReadsAndWrites)
{
    // b is a global because each Eval compiles a chunk of its own, and a local would be gone
    // before the next one. An empty result means the chunk ran and returned nothing; a failure
    // would give a text starting with "error: ".
    ASSERT_EQ(Eval("b = circularBuffer.Open()"), "");
    // The rows share one buffer and must stay in this order: the Find row leaves its five bytes
    // for the FindChar row. Numbers are read low byte first, with 0 for bytes past the end: 1, 2
    // gives 2 * 256 + 1 = 513. Bytes come back signed, so 200 reads as 200 - 256 = -56. The second
    // argument of FindChar is an occurrence counted from 0: in 65 13 65 13 10, occurrence 1 of 13
    // is at index 3. ReadByte(1) takes everything up to and including index 1.
    const EvalCase cases[] = {
        {"b:WriteString('abc'), b:GetCount(), b:FindChar(98), b:ReadString(), b:GetCount()", "i3 i3 i1 'abc' i0"},
        {"b:WriteByte(1, {2, 3}, 'x', 2.5), b:ReadByte()", "i3 {i1=i1,i2=i2,i3=i3,}"},
        {"b:WriteByte(200), b:GetInt8(0), b:ReadByte()", "i1 i-56 {i1=i-56,}"},
        {"b:WriteByte(1, 2), b:GetInt16(0), b:GetInt16(1), b:GetInt16(2), b:Cut(9)", "i2 i513 i2 i0 true"},
        {"b:WriteByte(1, 2, 3, 0x80), b:GetInt32(0), b:GetInt32(3), b:Cut(4)", "i4 i-2147286527 i128 true"},
        {"b:WriteByte(65, 13, 65, 13, 10), b:Find(13, 10), b:Find(13), b:Find(65, 13, 65), b:Find(10, 1), "
         "b:Find(255 + 1 + 65, 13)",
         "i5 i3 i1 i0 i-1 i0"},
        {"b:FindChar(13, 1), b:FindChar(13, 2), b:ReadByte(1), b:GetCount()", "i3 i-1 {i1=i65,i2=i13,} i3"},
        {"b:Cut(-1), b:GetCount(), b:Cut(10), b:GetCount(), b:Cut()", "true i3 true i0 false"},
        {"b:WriteByte(65, 0, 66), b:ReadString()", "i3 'A|B'"},
        // UTF-8 decoding, handed to Lua in the local 8-bit set.
        {"b:WriteString('\\195\\169'), b:ReadString(true)", "i2 '\xe9'"},
        {"b:WriteString('\\233'), b:ReadString()", "i1 '\xe9'"},
        {"b:ReadString(), b:ReadByte()", "'' {}"},
        {"b:GetInt8(0), b:GetInt8(-1), b:GetInt32(0)", "i0 i0 i0"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;

    // A frame cut at its delimiter, as device scripts read them.
    EXPECT_EQ(Value("b:WriteString('12:34.56\\r00:01.02\\r0'), b:ReadByte(b:FindChar(13)), "
                    "b:ReadString():sub(1, 8), b:GetCount()"),
              "i19 {i1=i49,i2=i50,i3=i58,i4=i51,i5=i52,i6=i46,i7=i53,i8=i54,i9=i13,} '00:01.02' i0");

    AssertCounter asserts;
    // Wrong arguments give a neutral value (0, -1 or nil) and no Lua error, so a device script
    // goes on. A number is not taken as text by WriteString.
    EXPECT_EQ(Value("b:WriteString(''), b:WriteString(12), circularBuffer.GetCount({}), circularBuffer.Find(), "
                    "circularBuffer.ReadString(1), circularBuffer.ReadByte()"),
              "i0 i0 i0 i-1 nil nil");
    EXPECT_EQ(asserts.Count(), 4);
    // Only the first Close succeeds; afterwards the handle stays usable and reports an empty
    // buffer.
    EXPECT_EQ(Value("b:Close(), b:Close(), b:GetCount()"), "true false i0");
}

TEST_F(LuaLibTest, CircularBufferGrowsWithoutLosingBytes)
{
    // Each part is 16 * 4096 = 65536 bytes, so 16 parts and the '!' make 1048577. The comparison
    // runs inside Lua, which keeps a megabyte of text out of a failure message.
    EXPECT_EQ(Value("(function() local b = circularBuffer.Open(); local part = string.rep('0123456789abcdef', 4096); "
                    "local n = 0; for i = 1, 16 do n = n + b:WriteString(part) end; n = n + b:WriteString('!'); "
                    "local count = b:GetCount(); local text = b:ReadString(); b:Close(); "
                    "return n, count, text == string.rep(part, 16) .. '!' end)()"),
              "i1048577 i1048577 true");
}

TEST_F(LuaLibTest, CircularBufferOfAnotherOwnerIsNotReleased)
{
    advCircularBuffer port(64);
    port.WriteChars("OK");
    // The buffer lives on the C++ stack and the script only borrows it, so Close must refuse:
    // releasing it from Lua would destroy it twice.
    luaTools::PushCircularBuffer(L, &port);
    lua_setglobal(L, "port");
    AssertCounter asserts;
    EXPECT_EQ(Value("port:ReadString(), port:Close(), port:GetCount()"), "'OK' false i0");
    EXPECT_EQ(asserts.Count(), 1);
    port.WriteChars("again");
    // The refused Close did not detach the handle: it sees the five bytes written since.
    EXPECT_EQ(Value("port:GetCount()"), "i5");
}

TEST_F(LuaLibTest, BuffersLeftOpenAreReleasedWithTheState)
{
    // Checked by the leak sanitizer: the state's close releases them.
    EXPECT_EQ(Value("circularBuffer.Open():WriteString('kept'), app.Compile(function() end) ~= nil"), "i4 true");
}
