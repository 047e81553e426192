#include "Unit_JsonModel.h"

#include "RapidJsonReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace {

bool HasHighBit(const unsigned char* aBytes) {
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, aBytes, 8);
    std::memcpy(&second, aBytes + 8, 8);
    return ((first | second) & 0x8080808080808080ull) != 0;
}

// Copies ASCII from aPos on to aOut, widening it to T, and returns where it stops: at aEnd or at the first byte
// that is not ASCII. Most text is ASCII, so this goes sixteen bytes at a time while it can.
template <typename T> const unsigned char* CopyAscii(const unsigned char* aPos, const unsigned char* aEnd, T*& aOut) {
    T* out = aOut;
    for (;;) {
        while (aEnd - aPos >= 16 && !HasHighBit(aPos)) {
            if constexpr (sizeof(T) == 1) {
                std::memcpy(out, aPos, 16);
            } else {
                for (int i = 0; i < 16; ++i)
                    out[i] = aPos[i];
            }
            aPos += 16;
            out += 16;
        }
        if (aPos == aEnd || *aPos >= 0x80)
            break;
        *out++ = static_cast<T>(*aPos++);
    }
    aOut = out;
    return aPos;
}

// Copies aText to aCopy if it is well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF. One pass for both, as the text may be larger than the processor's caches.
bool CopyValidUtf8(const char* aText, std::size_t aLength, char* aCopy) {
    const auto* p = reinterpret_cast<const unsigned char*>(aText);
    const auto* const end = p + aLength;
    while ((p = CopyAscii(p, end, aCopy)) != end) {
        // Continuation bytes are 80..BF; the second byte's range is narrower after some leads.
        const unsigned lead = *p;
        std::ptrdiff_t length;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (std::ptrdiff_t i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        std::memcpy(aCopy, p, length);
        p += length;
        aCopy += length;
    }
    return true;
}

// Decodes UTF-8 that is well-formed except that it may encode surrogates: the input has been validated, but
// RapidJSON turns an escaped lone surrogate (\uDC00) into the three bytes of its code point. Returns the end of
// the output (at most aLength units), or nullptr for such a surrogate.
char16_t* DecodeUtf8(const char* aUtf8, std::size_t aLength, char16_t* aOut) {
    const auto* p = reinterpret_cast<const unsigned char*>(aUtf8);
    const auto* const end = p + aLength;
    while ((p = CopyAscii(p, end, aOut)) != end) {
        const unsigned lead = *p;
        if (lead < 0xE0 && end - p >= 2) {
            *aOut++ = static_cast<char16_t>((lead & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (lead < 0xF0 && end - p >= 3) {
            const unsigned unit = (lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            if (unit >= 0xD800 && unit <= 0xDFFF)
                return nullptr;
            *aOut++ = static_cast<char16_t>(unit);
            p += 3;
        } else if (end - p >= 4) {
            const unsigned offset =
                ((lead & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F)) - 0x10000;
            *aOut++ = static_cast<char16_t>(0xD800 + (offset >> 10));
            *aOut++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
            p += 4;
        } else {
            return nullptr;
        }
    }
    return aOut;
}

using TTextBlock = QTypedArrayData<char16_t>;

// Hands out texts in one data block without an atomic increment each: they are counted here and added to the
// block's count in one step when another block takes its place or this is destroyed. Sound because every such
// text goes into the tree being built, and the builder settles its pool and caches before any of that tree can
// be destroyed; until then a block is kept by the pool, or by the texts in it that the pool has settled.
class TBlockShares {
public:
    TBlockShares() = default;
    TBlockShares(const TBlockShares&) = delete;
    TBlockShares& operator=(const TBlockShares&) = delete;
    ~TBlockShares() { Settle(); }

    void Reset(TTextBlock* aBlock) {
        Settle();
        mBlock = aBlock;
    }
    // The aSize units at aData, which lie in the block.
    QString Share(char16_t* aData, qsizetype aSize) {
        ++mOwed;
        return QString(QString::DataPointer(mBlock, aData, aSize));
    }

private:
    void Settle() {
        if (mOwed != 0)
            mBlock->ref_.fetchAndAddRelaxed(mOwed);
        mOwed = 0;
    }

    TTextBlock* mBlock = nullptr;
    int mOwed = 0;
};

// Texts of one parse share a few large blocks, as RapidJSON's own document does: one allocation per block in
// place of one per text. A block lives until the last text in it is gone, so a kept text keeps at most one
// block; long texts get blocks of their own.
class TTextPool {
public:
    // Sets aText, a null text, to the text of aUtf8 (see DecodeUtf8); false for an escaped lone surrogate.
    bool Make(const char* aUtf8, std::size_t aLength, QString& aText) {
        if (aLength == 0)
            return true;
        const auto length = static_cast<qsizetype>(aLength);
        if (length > kBlockUnits / 8) {
            QString text(length, Qt::Uninitialized);
            const char16_t* const end = DecodeUtf8(aUtf8, aLength, reinterpret_cast<char16_t*>(text.data()));
            if (end == nullptr)
                return false;
            text.truncate(end - reinterpret_cast<const char16_t*>(text.constData()));
            aText = std::move(text);
            return true;
        }
        // Room for the text and the terminating zero that QString keeps after its data.
        if (mEnd - mPos <= length) {
            QString::DataPointer block(TTextBlock::allocate(kBlockUnits));
            mShares.Reset(block.d_ptr());
            mBlock = std::move(block);
            mPos = mBlock.data();
            mEnd = mPos + mBlock.freeSpaceAtEnd();
        }
        char16_t* const end = DecodeUtf8(aUtf8, aLength, mPos);
        if (end == nullptr)
            return false;
        *end = 0;
        aText = mShares.Share(mPos, end - mPos);
        mPos = end + 1;
        return true;
    }

private:
    static constexpr qsizetype kBlockUnits = 8192;
    // The pool's own reference keeps the current block; released after the shares in it are settled.
    QString::DataPointer mBlock;
    TBlockShares mShares;
    char16_t* mPos = nullptr;
    char16_t* mEnd = nullptr;
};

// Member names and many values (numbers, kinds, field definitions) recur in every record of a reply; sharing
// one QString per text spares a conversion and the memory each time. One text per slot, the latest wins.
class TTextCache {
public:
    explicit TTextCache(TTextPool& aPool) : mPool(aPool) {}

    // Sets aText, a null text, to the text of aUtf8 (see DecodeUtf8); false for an escaped lone surrogate.
    // aUtf8 lies in the parse buffer, which has at least eight more bytes after any text.
    bool Get(const char* aUtf8, std::size_t aLength, QString& aText) {
        if (aLength == 0 || aLength > kMaxLength)
            return mPool.Make(aUtf8, aLength, aText);
        TEntry& entry = mEntries[Slot(aUtf8, aLength)];
        if (entry.mLength == aLength && Equal(entry.mUtf8, aUtf8, aLength)) {
            aText = entry.mShares.Share(entry.mData, entry.mSize);
            return true;
        }
        if (!mPool.Make(aUtf8, aLength, aText))
            return false;
        QString::DataPointer& data = aText.data_ptr();
        entry.mShares.Reset(data.d_ptr());
        entry.mData = data.data();
        entry.mSize = data.size;
        entry.mLength = aLength;
        std::memcpy(entry.mUtf8, aUtf8, aLength);
        return true;
    }

private:
    static constexpr std::size_t kMaxLength = 64;
    struct TEntry {
        std::size_t mLength = 0;
        char mUtf8[kMaxLength];
        TBlockShares mShares;
        char16_t* mData = nullptr;
        qsizetype mSize = 0;
    };

    static std::uint64_t Word(const char* aBytes) {
        std::uint64_t word;
        std::memcpy(&word, aBytes, 8);
        return word;
    }
    // The first aLength (below eight) bytes; there are eight to read.
    static std::uint64_t ShortWord(const char* aBytes, std::size_t aLength) {
        return Word(aBytes) & ((std::uint64_t{1} << 8 * aLength) - 1);
    }

    // Texts are short: whole words, the last one overlapping the one before, beat a call to memcmp.
    static bool Equal(const char* aLeft, const char* aRight, std::size_t aLength) {
        if (aLength < 8)
            return ShortWord(aLeft, aLength) == ShortWord(aRight, aLength);
        for (std::size_t i = 0; i + 8 < aLength; i += 8) {
            if (Word(aLeft + i) != Word(aRight + i))
                return false;
        }
        return Word(aLeft + aLength - 8) == Word(aRight + aLength - 8);
    }

    static std::size_t Slot(const char* aUtf8, std::size_t aLength) {
        const std::uint64_t head = aLength >= 8 ? Word(aUtf8) : ShortWord(aUtf8, aLength);
        const std::uint64_t tail = aLength >= 8 ? Word(aUtf8 + aLength - 8) : 0;
        const std::uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ aLength;
        return static_cast<std::size_t>((hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9ull >> 56);
    }

    TTextPool& mPool;
    std::array<TEntry, 256> mEntries;
};

} // namespace

// Builds the tree bottom-up on an explicit stack: a finished container takes its last elements off the stack,
// so the nesting depth costs heap, never call stack.
class TJsonModelBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TJsonModelBuilder> {
public:
    bool Null() {
        Push(TJsonValue::Kind::Null);
        return true;
    }
    bool Bool(bool aValue) {
        Push(aValue ? TJsonValue::Kind::True : TJsonValue::Kind::False);
        return true;
    }
    bool RawNumber(const char* aText, rapidjson::SizeType aLength, bool) {
        return AddText(TJsonValue::Kind::Number, aText, aLength);
    }
    bool String(const char* aText, rapidjson::SizeType aLength, bool) {
        return AddText(TJsonValue::Kind::String, aText, aLength);
    }
    bool Key(const char* aText, rapidjson::SizeType aLength, bool) {
        return mNameCache.Get(aText, aLength, mNames.emplace_back());
    }
    bool EndArray(rapidjson::SizeType aCount) {
        Close(TJsonValue::Kind::Array, aCount);
        return true;
    }
    bool EndObject(rapidjson::SizeType aCount) {
        TJsonValue& object = Close(TJsonValue::Kind::Object, aCount);
        const auto first = mNames.end() - aCount;
        object.mNames.assign(std::make_move_iterator(first), std::make_move_iterator(mNames.end()));
        mNames.erase(first, mNames.end());
        return true;
    }

    TJsonValue TakeResult() { return std::move(mValues.front()); }

    // Copies aSource below aTarget, a null value, without recursion.
    static void CopyTree(const TJsonValue& aSource, TJsonValue& aTarget) {
        CopyContents(aSource, aTarget);
        std::vector<std::pair<const TJsonValue*, TJsonValue*>> pending;
        if (!aSource.mItems.empty())
            pending.emplace_back(&aSource, &aTarget);
        while (!pending.empty()) {
            const auto [source, target] = pending.back();
            pending.pop_back();
            // Reserved in full, so the addresses queued below stay valid.
            target->mItems.reserve(source->mItems.size());
            for (const TJsonValue& item : source->mItems) {
                TJsonValue& copy = target->mItems.emplace_back();
                CopyContents(item, copy);
                if (!item.mItems.empty())
                    pending.emplace_back(&item, &copy);
            }
        }
    }

private:
    // Values are made in place: moving a temporary in would read back what was just written, which stalls.
    TJsonValue& Push(TJsonValue::Kind aKind) {
        TJsonValue& value = mValues.emplace_back();
        value.mKind = aKind;
        return value;
    }
    bool AddText(TJsonValue::Kind aKind, const char* aText, rapidjson::SizeType aLength) {
        return mValueCache.Get(aText, aLength, MakeText(mValues.emplace_back(), aKind));
    }
    TJsonValue& Close(TJsonValue::Kind aKind, rapidjson::SizeType aCount) {
        const auto first = mValues.end() - aCount;
        std::vector<TJsonValue> items(std::make_move_iterator(first), std::make_move_iterator(mValues.end()));
        mValues.erase(first, mValues.end());
        TJsonValue& container = Push(aKind);
        container.mItems = std::move(items);
        return container;
    }

    // Turns aValue, a null value, into a string or number with a null text, and returns that text.
    static QString& MakeText(TJsonValue& aValue, TJsonValue::Kind aKind) {
        aValue.mNames.~vector();
        aValue.mKind = aKind;
        return *new (&aValue.mText) QString();
    }

    // Gives aTarget, a null value, the kind and text or names of aSource.
    static void CopyContents(const TJsonValue& aSource, TJsonValue& aTarget) {
        if (aSource.HasText()) {
            MakeText(aTarget, aSource.mKind) = aSource.mText;
        } else {
            aTarget.mNames = aSource.mNames;
            aTarget.mKind = aSource.mKind;
        }
    }

    // The texts of the pool and caches are settled when they are destroyed, before these two.
    std::vector<TJsonValue> mValues;
    std::vector<QString> mNames;
    TTextPool mPool;
    TTextCache mNameCache{mPool};
    TTextCache mValueCache{mPool};
};

const QString TJsonValue::mNoText;
const std::vector<QString> TJsonValue::mNoNames;

TJsonValue::TJsonValue(const TJsonValue& aOther) : TJsonValue() {
    TJsonModelBuilder::CopyTree(aOther, *this);
}

TJsonValue& TJsonValue::operator=(TJsonValue aOther) noexcept {
    // The old contents go last, also when aOther was taken from inside this tree.
    const TJsonValue old(std::move(*this));
    mItems = std::move(aOther.mItems);
    DestroyContents();
    TakeContents(aOther);
    return *this;
}

namespace {

// Gives back the texts of a tree being destroyed: the references to one block, which most texts of a parse share,
// go back in a single atomic operation, as one each would cost more than all the rest of the destruction.
class TTextRelease {
public:
    TTextRelease() = default;
    TTextRelease(const TTextRelease&) = delete;
    TTextRelease& operator=(const TTextRelease&) = delete;
    ~TTextRelease() {
        for (TBatch& batch : mBatches)
            Flush(batch);
    }

    // Takes over aText's reference and leaves aText null.
    void Take(QString& aText) {
        TTextBlock* const block = aText.data_ptr().d_ptr();
        if (block == nullptr)
            return;
        // Given back below in place of the destructor.
        new (&aText) QString();
        TBatch& batch = mBatches[(reinterpret_cast<std::uintptr_t>(block) >> 6) % mBatches.size()];
        if (batch.mBlock != block) {
            Flush(batch);
            batch.mBlock = block;
        }
        ++batch.mCount;
    }

private:
    struct TBatch {
        TTextBlock* mBlock = nullptr;
        int mCount = 0;
    };

    static void Flush(TBatch& aBatch) {
        if (aBatch.mCount != 0 && aBatch.mBlock->ref_.fetchAndSubOrdered(aBatch.mCount) == aBatch.mCount)
            TTextBlock::deallocate(aBatch.mBlock);
        aBatch.mCount = 0;
    }

    std::array<TBatch, 8> mBatches;
};

} // namespace

void TJsonValue::DestroyItems() noexcept {
    // Lifts every grandchild list out before its owner dies, so each value is destroyed with no children left.
    // A container's names go with its elements: they were made together and lie together.
    TTextRelease release;
    std::vector<std::pair<std::vector<TJsonValue>, std::vector<QString>>> pending;
    pending.emplace_back(std::move(mItems), std::vector<QString>());
    while (!pending.empty()) {
        auto [items, names] = std::move(pending.back());
        pending.pop_back();
        for (QString& name : names)
            release.Take(name);
        for (TJsonValue& item : items) {
            if (item.HasText()) {
                release.Take(item.mText);
            } else if (!item.mItems.empty()) {
                __builtin_prefetch(item.mItems.data());
                __builtin_prefetch(item.mNames.data());
                pending.emplace_back(std::move(item.mItems), std::move(item.mNames));
            }
        }
    }
}

TJsonValue TJsonValue::MakeNull() {
    return TJsonValue();
}

TJsonValue TJsonValue::MakeBoolean(bool aValue) {
    return TJsonValue(aValue ? Kind::True : Kind::False);
}

TJsonValue TJsonValue::MakeString(const QString& aText) {
    return TJsonValue(Kind::String, aText);
}

TJsonValue TJsonValue::MakeNumberText(const QString& aText) {
    return TJsonValue(Kind::Number, aText);
}

TJsonValue TJsonValue::MakeInteger(qint64 aValue) {
    return MakeNumberText(QString::number(aValue));
}

TJsonValue TJsonValue::MakeDouble(double aValue) {
    return MakeNumberText(JsonDoubleText(aValue));
}

TJsonValue TJsonValue::MakeArray() {
    return TJsonValue(Kind::Array);
}

TJsonValue TJsonValue::MakeObject() {
    return TJsonValue(Kind::Object);
}

const TJsonValue* TJsonValue::Find(const QString& aName) const {
    if (mKind != Kind::Object)
        return nullptr;
    const std::size_t count = std::min(mNames.size(), mItems.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (mNames[i] == aName)
            return &mItems[i];
    }
    return nullptr;
}

TJsonValue& TJsonValue::Add(const QString& aName, TJsonValue aValue) {
    // Strings and numbers hold a text in place of names.
    if (!HasText())
        mNames.push_back(aName);
    return mItems.emplace_back(std::move(aValue));
}

TJsonValue& TJsonValue::Append(TJsonValue aValue) {
    return mItems.emplace_back(std::move(aValue));
}

bool JsonParse(const QByteArray& aUtf8, TJsonValue& aResult) {
    aResult = TJsonValue();
    const std::size_t size = static_cast<std::size_t>(aUtf8.size());
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
    // Decoded in place in a private copy, checked while it is made; outside strings only ASCII is valid JSON
    // anyway, so the reader need not check the encoding. Eight zero bytes end the copy: the first one ends the
    // input for the reader, and the text cache reads whole 8-byte words from the start of a text.
    constexpr std::size_t kPadding = 8;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size + kPadding);
    if (!CopyValidUtf8(aUtf8.constData(), size, buffer.get()))
        return false;
    std::memset(buffer.get() + size, 0, kPadding);
    rapidjson::InsituStringStream stream(buffer.get());
    TJsonModelBuilder builder;
    rapidjson::Reader reader;
    if (reader.Parse<kFlags>(stream, builder).IsError())
        return false;
    // The reader takes a zero byte for the end of input; one that is not the end is trailing text.
    if (stream.Tell() != size)
        return false;
    aResult = builder.TakeResult();
    return true;
}

bool JsonParse(const QString& aText, TJsonValue& aResult) {
    return JsonParse(aText.toUtf8(), aResult);
}

namespace {

// Writes straight into the UTF-16 buffer of the result, growing it geometrically.
class TJsonTextWriter {
public:
    // Room for at least aCount more code units at the returned position; hand the new end to Commit.
    char16_t* Reserve(qsizetype aCount) {
        if (mEnd - mPos < aCount) {
            const qsizetype used = mPos - mBegin;
            mText.resize(std::max(2 * mText.size(), used + std::max<qsizetype>(aCount, 256)));
            mBegin = reinterpret_cast<char16_t*>(mText.data());
            mPos = mBegin + used;
            mEnd = mBegin + mText.size();
        }
        return mPos;
    }
    void Commit(char16_t* aPos) { mPos = aPos; }

    void Put(char16_t aUnit) {
        *Reserve(1) = aUnit;
        ++mPos;
    }
    void PutAscii(const char* aText) {
        const qsizetype length = static_cast<qsizetype>(std::strlen(aText));
        char16_t* out = Reserve(length);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = static_cast<unsigned char>(aText[i]);
        mPos = out + length;
    }
    void PutRaw(const QString& aText) {
        char16_t* out = Reserve(aText.size());
        std::memcpy(out, aText.constData(), static_cast<std::size_t>(aText.size()) * sizeof(char16_t));
        mPos = out + aText.size();
    }
    void PutQuoted(const QString& aText);

    QString Take() {
        mText.truncate(mPos - mBegin);
        return std::move(mText);
    }

private:
    QString mText;
    char16_t* mBegin = nullptr;
    char16_t* mPos = nullptr;
    char16_t* mEnd = nullptr;
};

// For each ASCII code unit: 0 when written as itself, 'u' for a \u escape, else the letter of its short escape.
constexpr std::array<char, 128> kEscapes = [] {
    std::array<char, 128> table{};
    for (int unit = 0; unit < 0x20; ++unit)
        table[unit] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    return table;
}();

void TJsonTextWriter::PutQuoted(const QString& aText) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Worst case six units per code unit; taken in chunks so a long text does not over-reserve much.
    constexpr qsizetype kChunk = 4096;
    const char16_t* in = reinterpret_cast<const char16_t*>(aText.constData());
    const char16_t* const end = in + aText.size();
    Put(u'"');
    while (in != end) {
        const char16_t* const chunkEnd = in + std::min(kChunk, static_cast<qsizetype>(end - in));
        char16_t* out = Reserve(6 * (chunkEnd - in));
        for (; in != chunkEnd; ++in) {
            const char16_t unit = *in;
            const char escape = unit < 0x80 ? kEscapes[unit] : 'u';
            if (escape == 0) {
                *out++ = unit;
            } else if (escape != 'u') {
                *out++ = u'\\';
                *out++ = static_cast<char16_t>(escape);
            } else {
                *out++ = u'\\';
                *out++ = u'u';
                *out++ = static_cast<char16_t>(kHex[unit >> 12]);
                *out++ = static_cast<char16_t>(kHex[(unit >> 8) & 0xF]);
                *out++ = static_cast<char16_t>(kHex[(unit >> 4) & 0xF]);
                *out++ = static_cast<char16_t>(kHex[unit & 0xF]);
            }
        }
        Commit(out);
    }
    Put(u'"');
}

} // namespace

QString JsonToText(const TJsonValue& aValue) {
    TJsonTextWriter writer;
    struct TFrame {
        const TJsonValue* mContainer;
        std::size_t mNext;
    };
    std::vector<TFrame> open;
    const TJsonValue* value = &aValue;
    for (;;) {
        switch (value->GetKind()) {
        case TJsonValue::Kind::Null:
            writer.PutAscii("null");
            break;
        case TJsonValue::Kind::False:
            writer.PutAscii("false");
            break;
        case TJsonValue::Kind::True:
            writer.PutAscii("true");
            break;
        case TJsonValue::Kind::Number:
            writer.PutRaw(value->Text());
            break;
        case TJsonValue::Kind::String:
            writer.PutQuoted(value->Text());
            break;
        case TJsonValue::Kind::Array:
            writer.Put(u'[');
            open.push_back({value, 0});
            break;
        case TJsonValue::Kind::Object:
            writer.Put(u'{');
            open.push_back({value, 0});
            break;
        }
        // Close finished containers, then step to the next element of the innermost open one.
        value = nullptr;
        while (!open.empty() && value == nullptr) {
            TFrame& frame = open.back();
            const TJsonValue& container = *frame.mContainer;
            if (frame.mNext == container.Items().size()) {
                writer.Put(container.IsObject() ? u'}' : u']');
                open.pop_back();
                continue;
            }
            if (frame.mNext > 0)
                writer.Put(u',');
            if (container.IsObject()) {
                // Names run parallel to the members; an element appended without one gets the empty name.
                static const QString kNoName;
                const std::vector<QString>& names = container.Names();
                writer.PutQuoted(frame.mNext < names.size() ? names[frame.mNext] : kNoName);
                writer.Put(u':');
            }
            value = &container.Items()[frame.mNext++];
        }
        if (value == nullptr)
            return writer.Take();
    }
}

QString JsonDoubleText(double aValue) {
    // JSON has no form for NaN or infinities; 0 keeps the message valid. Negative zero is plain 0 as well.
    if (!std::isfinite(aValue) || aValue == 0)
        return QStringLiteral("0");
    // %g with precision 15 gives the notation and drops trailing zeros; only the exponent needs rewriting
    // from "e+20" / "e-07" to "E20" / "E-7".
    char text[40];
    const auto result = std::to_chars(text, text + sizeof(text), aValue, std::chars_format::general, 15);
    char* const end = result.ptr;
    char* const exponent = std::find(text, end, 'e');
    if (exponent == end)
        return QString::fromLatin1(text, end - text);
    char* out = exponent;
    *out++ = 'E';
    const char* digits = exponent + 1;
    if (*digits == '-')
        *out++ = '-';
    if (*digits == '-' || *digits == '+')
        ++digits;
    while (*digits == '0' && digits + 1 != end)
        ++digits;
    while (digits != end)
        *out++ = *digits++;
    return QString::fromLatin1(text, out - text);
}
