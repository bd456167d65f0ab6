/*
 * Converts between command text, Modbus RTU frame bytes and numbers. BuildFrame has
 * GetByteArrForHexString trim, split and parse the text, then appends the two bytes that GetCRC
 * computes; CheckCRC runs the same sum over a frame and compares its last two bytes. One bad token
 * or list piece rejects the whole text, so no caller gets a partial result.
 */
#include "codec/Codec.h"

#include "codec/NumberText.h"

namespace {

// Takes ASCII digits only; digits of other scripts give -1, as does any other character.
int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

std::optional<quint8> HexToken(const QString& token) {
    if (token.isEmpty()) return std::nullopt;
    int value = 0;
    for (const QChar c : token) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
        // Tested after each digit, so a long token cannot overflow value. Leading zeros pass:
        // "001" is 1.
        if (value > 0xFF) return std::nullopt;
    }
    return quint8(value);
}

QString TrimSpaces(const QString& text) {
    qsizetype begin = 0, end = text.size();
    // With a space as delimiter, outer spaces would split into empty tokens and reject the text.
    // Only the plain space is trimmed; a tab stays and fails in HexToken.
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString, const QString& Delimiter) {
    const QString text = TrimSpaces(inHexString);
    if (text.isEmpty() || Delimiter.isEmpty()) return std::nullopt;
    QByteArray bytes;
    for (const QString& token : text.split(Delimiter, Qt::KeepEmptyParts)) {
        const auto byte = HexToken(token);
        if (!byte) return std::nullopt;
        bytes.append(char(*byte));
    }
    return bytes;
}

void GetCRC(const QByteArray& Data, int Nums, quint8& crcL, quint8& crcH) {
    quint16 crc = 0xFFFF;
    // A negative Nums counts as 0, which leaves both CRC bytes at 0xFF.
    const int count = qBound(0, Nums, int(Data.size()));
    for (int i = 0; i < count; ++i) {
        crc ^= quint8(Data[i]);
        // The CRC is taken low bit first, so the register shifts right and uses 0xA001, the
        // bit-reversed form of the polynomial 0x8005.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    crcL = quint8(crc & 0xFF);
    crcH = quint8(crc >> 8);
}

bool CheckCRC(const QByteArray& Data, int Nums) {
    // Three bytes are one data byte and the CRC. Nums may be less than Data holds; the bytes after
    // it are ignored.
    if (Nums < 3 || Nums > Data.size()) return false;
    quint8 crcL = 0, crcH = 0;
    GetCRC(Data, Nums - 2, crcL, crcH);
    return crcL == quint8(Data[Nums - 2]) && crcH == quint8(Data[Nums - 1]);
}

QString GetHEXString(const QByteArray& bData) {
    // Written in place: a formatted text per byte made a flood's line cost a heap block per byte.
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    // Three characters per byte less the last space: 2 bytes need 5. Empty data would give -1,
    // hence the lower bound of 0.
    QString text(qMax<qsizetype>(bData.size() * 3 - 1, 0), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bData.size(); ++i) {
        if (i > 0) *out++ = u' ';
        const quint8 byte = quint8(bData[i]);
        *out++ = QChar(Digits[byte >> 4]);
        *out++ = QChar(Digits[byte & 0x0F]);
    }
    return text;
}

std::optional<QByteArray> BuildFrame(const QString& commandText) {
    auto frame = GetByteArrForHexString(commandText, " ");
    if (!frame) return std::nullopt;
    quint8 crcL = 0, crcH = 0;
    GetCRC(*frame, int(frame->size()), crcL, crcH);
    frame->append(char(crcL));
    frame->append(char(crcH));
    return frame;
}

std::optional<QString> StationPrefix(const QString& slaveaddrText) {
    const auto number = ParseDecimal(slaveaddrText);
    if (!number) return std::nullopt;
    const auto whole = RoundToInt32(*number);
    if (!whole) return std::nullopt;
    // Numbers outside a byte wrap instead of failing: 257 gives "01" and -1 gives "FF".
    return HexByte(quint8(quint32(*whole) & 0xFF));
}

void byte_to_Integer(float& Nums, quint8 a, quint8 B) {
    qint32 v = qint32(a) * 256 + qint32(B);
    // Two's complement by hand: 0xFF and 0x9C make 65436, which becomes -100.
    if (v > 32767) v -= 65536;
    Nums = float(v);
}

std::optional<QList<qint32>> initArr_Long(const QString& sArr) {
    QList<qint32> numbers;
    // Empty pieces are kept so that they fail in toInt: "1,,2" and an empty text both give no
    // list.
    for (const QString& piece : sArr.split(u',', Qt::KeepEmptyParts)) {
        bool ok = false;
        const qint32 value = piece.trimmed().toInt(&ok, 10);
        if (!ok || piece.contains(QChar(0))) return std::nullopt; // toInt stops at a NUL: "9\0x" would pass
        numbers.append(value);
    }
    return numbers;
}
