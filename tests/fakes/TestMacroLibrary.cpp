// A macro library for the screen-pop executer's tests, built in three forms: complete, without "GetErrorString"
// (TEST_MACRO_WITHOUT_ERROR_STRING) and without "ExecutePopup" (TEST_MACRO_WITHOUT_EXECUTE_POPUP). ExecutePopup logs
// the three texts it was given, as "calls=...|recognitions=...|parameters=...", through the log callback, and then
// does what the parameter "Mode" says: "fail" fails with an error text in the asked language, "long" fails with an
// error text that fills the whole buffer without a NUL, "longlog" logs such a text, "unconfirmed" fails with both
// texts written by exports that return false; anything else succeeds.

#include "MacroLibrary.h"

#include <algorithm>
#include <string>

#define TEST_MACRO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

TMacroLogCallback sLogCallback = nullptr;
std::u16string sLog;
bool sFillLog = false;
bool sLongError = false;
// GetLogString and GetErrorString write their texts but return false.
bool sUnconfirmed = false;

[[maybe_unused]] bool Contains(const char16_t* aText, const std::u16string& aPart) {
    return std::u16string(aText).find(aPart) != std::u16string::npos;
}

void Write(const std::u16string& aText, char16_t* aBuffer, std::int32_t aCapacity, bool aFill) {
    if (aFill) {
        std::fill(aBuffer, aBuffer + aCapacity, u'x');
        return;
    }
    const std::size_t length = std::min<std::size_t>(aText.size(), static_cast<std::size_t>(aCapacity) - 1);
    std::copy(aText.begin(), aText.begin() + static_cast<std::ptrdiff_t>(length), aBuffer);
    aBuffer[length] = 0;
}

} // namespace

TEST_MACRO_EXPORT bool RegisterLogCallback(TMacroLogCallback aCallback) {
    sLogCallback = aCallback;
    return true;
}

TEST_MACRO_EXPORT bool GetLogString(char16_t* aBuffer, std::int32_t aCapacity) {
    Write(sLog, aBuffer, aCapacity, sFillLog);
    return !sUnconfirmed;
}

#ifndef TEST_MACRO_WITHOUT_EXECUTE_POPUP
TEST_MACRO_EXPORT bool ExecutePopup(const char16_t* aCallFields, const char16_t* aRecognitionFields,
                                    const char16_t* aMacroParameters) {
    sLog = u"calls=" + std::u16string(aCallFields) + u"|recognitions=" + std::u16string(aRecognitionFields) +
           u"|parameters=" + std::u16string(aMacroParameters);
    sFillLog = Contains(aMacroParameters, u"Mode=longlog");
    sUnconfirmed = Contains(aMacroParameters, u"Mode=unconfirmed");
    if (sLogCallback != nullptr)
        sLogCallback();
    sLongError = Contains(aMacroParameters, u"Mode=long") && !sFillLog;
    return !Contains(aMacroParameters, u"Mode=fail") && !sLongError && !sUnconfirmed;
}
#endif

#ifndef TEST_MACRO_WITHOUT_ERROR_STRING
TEST_MACRO_EXPORT bool GetErrorString(char16_t* aBuffer, std::int32_t aCapacity, std::uint16_t aLanguageId) {
    const std::u16string text = aLanguageId == 7    ? u"Das Makro ist fehlgeschlagen"
                                : aLanguageId == 19 ? u"De macro is mislukt"
                                                    : u"The macro failed";
    Write(text, aBuffer, aCapacity, sLongError);
    return !sUnconfirmed;
}
#endif
