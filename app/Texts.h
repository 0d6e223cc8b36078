// The system's own texts and fixed values.
#pragma once

namespace app::texts {

inline constexpr char16_t kCaption[] = u"Folivex";
inline constexpr char16_t kLabel[] = u"TAVRIX";
inline constexpr char16_t kStart[] = u"Старт";
inline constexpr char16_t kLibraryPath[] = u"C:\\WINDOWS\\system32\\ijl11.dll";
inline constexpr char16_t kLibraryName[] = u"ijl11.dll";
inline constexpr char16_t kLibraryMissing[] =
    u"Нужна ijl11.dll в папке 'C:\\Windows\\system32' для сохранения в JPG !!!";
inline constexpr char16_t kFeedback[] = u"Все пожелания и предложения на";
inline constexpr char16_t kFeedbackAddress[] = u"https://folivex.example/feedback";
inline constexpr char16_t kDone[] = u"Ok,картинки сделаны,ищи в папке DCIM\\100MEDIA";
inline constexpr char16_t kNotepadCommand[] = u"notepad  C:\\Text";
inline constexpr char16_t kNotepadTitle[] = u"TEXT - Блокнот";
// A run makes at most this many passes, one page each.
inline constexpr int kMaxPasses = 2000;

}  // namespace app::texts
