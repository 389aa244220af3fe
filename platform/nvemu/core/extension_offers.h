#pragma once

// Which of the extensions the layer can emulate a new context offers, and why each other one is
// not offered: what the extension string, glXGetProcAddress and the modules go by, and what
// NVEMU_VERBOSE reports.

#include <vector>

namespace nvemu {

struct Context;

enum class Offer {
    Emulated,
    Hidden,         // NVEMU_HIDE_EXTENSIONS names it (or "all")
    HostHasIt,      // left to the host's own
    HostLacksBase,  // the host lacks the ARB extension it is built on
    BaseNotOffered, // a later revision whose base (or required revision) is not offered
};

struct OfferReason {
    const char* extension;
    Offer offer;
    // What it lacks, for HostLacksBase and BaseNotOffered.
    const char* missing;
};

// Sets the context's active modules and companions from the host's extension string and the
// context's settings, and returns the reason for each extension, modules first.
std::vector<OfferReason> DecideOffers(Context& context, const char* hostExtensions);

// NVEMU_VERBOSE's lines for a context, on stderr: the renderer, what is emulated, what is not and
// why, what the settings hide and cap. `hostUnits` is the host's own texture unit count.
void ReportOffers(const Context& context, const std::vector<OfferReason>& reasons,
                  const char* hostExtensions, int hostUnits);

// The same for a context in which nothing can be emulated (core and ES contexts).
void ReportNothingOffered();

} // namespace nvemu
