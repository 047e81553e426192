#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Ordered JSON model: object members keep their order and duplicates, numbers keep the text they were
// written with. Strings and names are UTF-16 text.
class TJsonValue {
public:
    enum class Kind : std::uint8_t { Null, False, True, Number, String, Array, Object };

    TJsonValue() noexcept : mNames() {}
    // Copying and destroying walk the tree without recursion, so nesting depth is limited only by memory.
    TJsonValue(const TJsonValue& aOther);
    TJsonValue(TJsonValue&& aOther) noexcept : mItems(std::move(aOther.mItems)) { TakeContents(aOther); }
    TJsonValue& operator=(TJsonValue aOther) noexcept;
    ~TJsonValue() {
        if (!mItems.empty())
            DestroyItems();
        DestroyContents();
    }

    static TJsonValue MakeNull();
    static TJsonValue MakeBoolean(bool aValue);
    static TJsonValue MakeString(const QString& aText);
    static TJsonValue MakeNumberText(const QString& aText); // the number exactly as written
    static TJsonValue MakeInteger(qint64 aValue);
    static TJsonValue MakeDouble(double aValue); // general format, 15 significant digits
    static TJsonValue MakeArray();
    static TJsonValue MakeObject();

    Kind GetKind() const { return mKind; }
    bool IsNull() const { return mKind == Kind::Null; }
    bool IsBoolean() const { return mKind == Kind::False || mKind == Kind::True; }
    bool IsNumber() const { return mKind == Kind::Number; }
    bool IsString() const { return mKind == Kind::String; }
    bool IsArray() const { return mKind == Kind::Array; }
    bool IsObject() const { return mKind == Kind::Object; }

    bool AsBoolean() const { return mKind == Kind::True; }
    // String contents, or a number's text as written; empty for the other kinds.
    const QString& Text() const { return HasText() ? mText : mNoText; }

    // Array elements, or object member values (parallel to Names()).
    const std::vector<TJsonValue>& Items() const { return mItems; }
    std::vector<TJsonValue>& Items() { return mItems; }
    // Member names; strings and numbers have none.
    const std::vector<QString>& Names() const { return HasText() ? mNoNames : mNames; }
    int Count() const { return static_cast<int>(mItems.size()); }

    // The first member whose name equals aName exactly; nullptr when there is none or this is no object.
    const TJsonValue* Find(const QString& aName) const;

    // Appends a member to an object (duplicates allowed); returns the added value.
    TJsonValue& Add(const QString& aName, TJsonValue aValue);
    // Appends an element to an array; returns the added value.
    TJsonValue& Append(TJsonValue aValue);

private:
    friend class TJsonModelBuilder;
    explicit TJsonValue(Kind aKind) noexcept : mNames(), mKind(aKind) {}
    TJsonValue(Kind aKind, QString aText) noexcept : mText(std::move(aText)), mKind(aKind) {}

    bool HasText() const { return mKind == Kind::Number || mKind == Kind::String; }
    // Takes aOther's kind and text or names; aOther keeps its kind with an empty text or name list.
    void TakeContents(TJsonValue& aOther) noexcept {
        mKind = aOther.mKind;
        if (HasText())
            new (&mText) QString(std::move(aOther.mText));
        else
            new (&mNames) std::vector<QString>(std::move(aOther.mNames));
    }
    void DestroyContents() noexcept {
        if (HasText())
            mText.~QString();
        else
            mNames.~vector();
    }
    void DestroyItems() noexcept;

    static const QString mNoText;
    static const std::vector<QString> mNoNames;

    // 56 bytes: a text and a name list are never needed together.
    std::vector<TJsonValue> mItems;
    union {
        QString mText;
        std::vector<QString> mNames;
    };
    Kind mKind = Kind::Null;
};

// Parses exactly one JSON value from UTF-8 text (validated; nesting depth limited only by memory; trailing
// text other than white space is an error). Never throws: returns false and leaves aResult null on error.
bool JsonParse(const QByteArray& aUtf8, TJsonValue& aResult);
bool JsonParse(const QString& aText, TJsonValue& aResult);

// The compact ASCII text form: no white space, "/" escaped, every code unit below 0x20 or above 0x7F as
// an upper-case \uXXXX escape except the five short escapes.
QString JsonToText(const TJsonValue& aValue);

// A real in general format: at most 15 significant digits, no trailing zeros, exponent "E" for very large
// or very small values.
QString JsonDoubleText(double aValue);
