// Fuzz target for the reading of game-port replies: any bytes, taken as the link takes them,
// through the value lookup, the record and field cutting and both record parsers. Besides the
// sanitizers it checks that every piece found lies inside the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/ReplyParser.h"
#include "online/ReplyText.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool Contains(const CStr& text, const CStr& piece) {
    return piece.IsEmpty() || text.Find(piece, 0) >= 0;
}

CStr Text(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    AppendReplyBytes(text, reinterpret_cast<const char*>(data), size);
    return CStr(text.c_str());
}

void CheckValue(const CStr& reply, const CStr& key, const CStr& terminator) {
    CStr value("unset");
    if (!FindReplyValue(reply, key, terminator, value)) {
        Require(value == u"unset");
        return;
    }
    Require(!reply.IsEmpty() && value.Length() <= reply.Length() && Contains(reply, value));
    if (!value.IsEmpty()) {
        const int at = reply.Find(key, 0) + key.Length() + 1;
        Require(reply.Mid(at, value.Length()) == value);
        Require(reply.Find(terminator, at) == at + value.Length() || terminator.IsEmpty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CStr reply = Text(data, size);
    Require(reply.Length() == static_cast<int>(size));
    CheckValue(reply, CStr("STATE"), CStr("%"));
    CheckValue(reply, CStr("ALIAS"), CStr("%"));
    // A key and a terminator of the input's own: its first bytes say how long they are.
    if (size >= 2) {
        const std::size_t keyLength = data[0] % 8;
        const std::size_t terminatorLength = data[1] % 4;
        if (2 + keyLength + terminatorLength <= size) {
            const CStr key = Text(data + 2, keyLength);
            const CStr terminator = Text(data + 2 + keyLength, terminatorLength);
            CheckValue(Text(data + 2 + keyLength + terminatorLength,
                            size - 2 - keyLength - terminatorLength),
                       key, terminator);
        }
    }

    // Records, and the fields of each, lie in the text in order, one after the other.
    int cursor = 0;
    for (const CStr& record : SplitRecords(reply)) {
        Require(!record.IsEmpty());
        const int at = reply.Find(record, cursor);
        Require(at >= cursor);
        cursor = at + record.Length() + 2;  // at least the dropped character and the "<"
        for (int count : {3, 7}) {
            const CGrowArray<CStr> fields = SplitFields(record, count);
            Require(fields.Count() == count);
            int inside = 0;
            for (const CStr& field : fields) {
                if (field.IsEmpty()) continue;
                const int fieldAt = record.Find(field, inside);
                Require(fieldAt >= inside);
                inside = fieldAt + field.Length();
            }
        }
        const CTournament t = ParseTournamentRecord(record, 1100000000);
        Require(t.title.Length() <= record.Length() && t.player.IsEmpty());
        const CScoreEntry row = ParseTableRecord(record);
        Require(row.playerName.Length() <= record.Length() && row.log.IsEmpty());
    }
    Require(cursor <= reply.Length());
    return 0;
}
