/*
 * Decides which extensions a context emulates and words the outcome as a report. DecideOffers goes
 * through the modules first and the companions second, because a companion is judged by the active
 * flags just written for its base module and for the companion it requires. Each named extension
 * leaves a reason behind, and ReportOffers turns those into text, adding the host's tokens that
 * the settings hide and a lowered texture unit count.
 */
#include "extension_offers.h"

#include "companions.h"
#include "context.h"
#include "extension_string.h"
#include "module_list.h"
#include "../host/host_lookup.h"
#include "../host/host_table.h"

#include <atomic>
#include <cstring>
#include <string>

namespace nvemu {

namespace {

// Contexts are numbered in the order they are first made current.
std::atomic<int> gReported{0};

// A null answer becomes a word, so that Header can join the result to a string without a null
// check.
const char* HostString(GLenum name) {
    const GLubyte* text = NVEMU_HOST(glGetString)(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "(unknown)";
}

// The counter is raised before it is read, so the first context reported is number 1. Every call
// uses up a number: call this once per report.
std::string Header(const std::string& what) {
    return "nvemu: context " + std::to_string(++gReported) + ": " + HostString(GL_RENDERER) +
           ", version " + HostString(GL_VERSION) + ": " + what + "\n";
}

// `missing` is read only for HostLacksBase and BaseNotOffered, so a reason with either of these
// must carry a name there; the others leave it null.
std::string Why(const OfferReason& reason) {
    switch (reason.offer) {
    case Offer::Emulated:
        return "emulated";
    case Offer::Hidden:
        return "hidden by NVEMU_HIDE_EXTENSIONS";
    case Offer::HostHasIt:
        return "the host has it, left to the host";
    case Offer::HostLacksBase:
        return std::string("the host lacks ") + reason.missing + ", on which it is built";
    case Offer::BaseNotOffered:
        return std::string(reason.missing) + " is not emulated";
    }
    return "";
}

} // namespace

std::vector<OfferReason> DecideOffers(Context& context, const char* host) {
    const Settings& settings = context.core.settings;
    std::vector<OfferReason> reasons;
    for (int i = 0; i < kModuleCount; ++i) {
        const Module& module = *kModules[i];
        bool& active = context.core.active[i];
        // A module with no extension name gets no reason entry. It is active when a module before
        // it, whose bit is set in `serves`, is active: with serves = 5 (binary 101) modules 0 and
        // 2 count, provided both stand earlier in kModules.
        if (module.extension == nullptr) {
            for (int served = 0; served < i; ++served)
                active = active || ((module.serves >> served & 1u) && context.core.active[served]);
            continue;
        }
        OfferReason reason{module.extension, Offer::Emulated, nullptr};
        // The first test that holds gives the reason: an extension both hidden and present on the
        // host is reported as hidden.
        if (Hides(settings, module.extension, true))
            reason.offer = Offer::Hidden;
        else if (HasToken(host, module.extension))
            reason.offer = Offer::HostHasIt;
        else if (!HasToken(host, module.hostRequires))
            reason = {module.extension, Offer::HostLacksBase, module.hostRequires};
        active = reason.offer == Offer::Emulated;
        reasons.push_back(reason);
    }
    // A companion's `requires` must be a lower index than its own, as that flag is read here after
    // this same loop has set it; a negative value means it requires none.
    for (int i = 0; i < kCompanionSlots; ++i) {
        const Companion& companion = kCompanions[i];
        OfferReason reason{companion.extension, Offer::Emulated, nullptr};
        if (Hides(settings, companion.extension, true))
            reason.offer = Offer::Hidden;
        else if (HasToken(host, companion.extension))
            reason.offer = Offer::HostHasIt;
        else if (!context.core.active[companion.baseModule])
            reason = {companion.extension, Offer::BaseNotOffered,
                      kModules[companion.baseModule]->extension};
        else if (companion.requires >= 0 && !context.core.companionActive[companion.requires])
            reason = {companion.extension, Offer::BaseNotOffered,
                      kCompanions[companion.requires].extension};
        context.core.companionActive[i] = reason.offer == Offer::Emulated;
        reasons.push_back(reason);
    }
    return reasons;
}

void ReportOffers(const Context& context, const std::vector<OfferReason>& reasons, const char* host,
                  int hostUnits) {
    std::string emulated;
    for (const OfferReason& reason : reasons)
        if (reason.offer == Offer::Emulated)
            emulated += std::string(emulated.empty() ? "" : " ") + reason.extension;
    std::string report = Header(emulated.empty() ? "emulates nothing" : "emulates " + emulated);
    for (const OfferReason& reason : reasons)
        if (reason.offer != Offer::Emulated)
            report +=
                std::string("nvemu:   ") + reason.extension + " not offered: " + Why(reason) + "\n";
    std::string hidden;
    // Cuts at single spaces: "A  B" yields "A", an empty token that is passed over, and "B". The
    // last token has no space after it, so `p` then stops on the terminator and not beyond it.
    // `host` must not be null.
    for (const char* p = host; *p;) {
        const char* end = std::strchr(p, ' ');
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        const std::string token(p, n);
        if (!token.empty() && NamedIn(context.core.settings.hidden, token))
            hidden += " " + token;
        p += n + (end != nullptr ? 1 : 0);
    }
    if (!hidden.empty())
        report += "nvemu:   the host's" + hidden + " hidden by NVEMU_HIDE_EXTENSIONS\n";
    if (context.textureUnits != hostUnits)
        report += "nvemu:   GL_MAX_TEXTURE_UNITS reported as " +
                  std::to_string(context.textureUnits) + " of the host's " +
                  std::to_string(hostUnits) + " (NVEMU_MAX_TEXTURE_UNITS)\n";
    LayerMessage(report);
}

void ReportNothingOffered() {
    LayerMessage(Header("not a compatibility context, nothing emulated (the NV extensions build "
                        "on fixed-function state)"));
}

} // namespace nvemu
