#pragma once

// The exports of a macro library (a ".csd" file: an ELF shared object), as the screen-pop executer calls them. Texts
// are NUL-terminated UTF-16; every export returns whether it did its work.
//
//   ExecutePopup(call fields, recognition fields, macro parameters): runs the macro; each text is a comma text of
//       name=value items.
//   RegisterLogCallback(callback): the library calls the callback, on the thread that called ExecutePopup, whenever
//       it has a log text ready.
//   GetLogString(buffer, capacity): writes the pending log text into the buffer, at most capacity units.
//   GetErrorString(buffer, capacity, language): writes the text of the last error in the Windows primary language
//       language (7 German, 9 English, 19 Dutch), at most capacity units.

#include <cstdint>

extern "C" {
using TMacroLogCallback = void (*)();
using TMacroExecutePopup = bool (*)(const char16_t* aCallFields, const char16_t* aRecognitionFields,
                                    const char16_t* aMacroParameters);
using TMacroRegisterLogCallback = bool (*)(TMacroLogCallback aCallback);
using TMacroGetLogString = bool (*)(char16_t* aBuffer, std::int32_t aCapacity);
using TMacroGetErrorString = bool (*)(char16_t* aBuffer, std::int32_t aCapacity, std::uint16_t aLanguageId);
}
