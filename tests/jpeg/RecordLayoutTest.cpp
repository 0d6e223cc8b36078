// Our declaration of the codec record must match the library's own, field
// for field: the library reads the caller's record by its offsets. These
// checks fail the build when the two drift apart.
#include <cstddef>
#include <type_traits>

#include "jpeg/IjlDeclarations.h"
#include "platform/ijl/ijl.h"

namespace {

using Ours = jpeg::JPEG_CORE_PROPERTIES;
using Theirs = ::JPEG_CORE_PROPERTIES;

static_assert(sizeof(Ours) == sizeof(Theirs));
static_assert(alignof(Ours) == alignof(Theirs));
static_assert(std::is_standard_layout_v<Ours>);

#define FOLIVEX_SAME_FIELD(field)                                                                                      \
    static_assert(offsetof(Ours, field) == offsetof(Theirs, field), #field " offset");                                 \
    static_assert(sizeof(Ours::field) == sizeof(Theirs::field), #field " size");                                       \
    static_assert(std::is_same_v<decltype(Ours::field), decltype(Theirs::field)>, #field " type")

FOLIVEX_SAME_FIELD(DIBBytes);
FOLIVEX_SAME_FIELD(DIBWidth);
FOLIVEX_SAME_FIELD(DIBHeight);
FOLIVEX_SAME_FIELD(DIBPadBytes);
FOLIVEX_SAME_FIELD(DIBChannels);
FOLIVEX_SAME_FIELD(DIBColor);
FOLIVEX_SAME_FIELD(JPGFile);
FOLIVEX_SAME_FIELD(JPGBytes);
FOLIVEX_SAME_FIELD(JPGSizeBytes);
FOLIVEX_SAME_FIELD(JPGWidth);
FOLIVEX_SAME_FIELD(JPGHeight);
FOLIVEX_SAME_FIELD(JPGChannels);
FOLIVEX_SAME_FIELD(JPGColor);
FOLIVEX_SAME_FIELD(jquality);
FOLIVEX_SAME_FIELD(jprops);

#undef FOLIVEX_SAME_FIELD

// The last field ends the record: nothing of the library's lies beyond ours.
static_assert(offsetof(Ours, jprops) + sizeof(Ours::jprops) <= sizeof(Theirs));

// The modes the system passes are the library's.
static_assert(jpeg::kReadFileParams == kIjlReadFileParams);
static_assert(jpeg::kReadMemoryParams == kIjlReadMemoryParams);
static_assert(jpeg::kReadFileImage == kIjlReadFileImage);
static_assert(jpeg::kReadMemoryImage == kIjlReadMemoryImage);
static_assert(jpeg::kWriteFileImage == kIjlWriteFileImage);
static_assert(jpeg::kWriteMemoryImage == kIjlWriteMemoryImage);
static_assert(jpeg::kJpegColorYCbCr == kIjlColorYCbCr);
static_assert(jpeg::kJpegColorGrey == kIjlColorGrey);

// The call types take our record where the library's take its own, and agree otherwise.
static_assert(std::is_same_v<jpeg::IjlRecordCall, int (*)(Ours*)>);
static_assert(std::is_same_v<jpeg::IjlModeCall, int (*)(Ours*, int)>);
static_assert(std::is_same_v<decltype(&::ijlInit), int (*)(Theirs*)>);
static_assert(std::is_same_v<decltype(&::ijlWrite), int (*)(Theirs*, int)>);

}  // namespace
