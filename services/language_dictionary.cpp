/*
 * Looks up the Device service on each call and maps its language code to a SystemLanguage.
 */
#include "services/language_dictionary.h"

#include "platform/device.h"
#include "platform/world.h"

namespace mf {

SystemLanguage LanguageDictionary::GetLanguage(const World& world) {
    const Device* device = world.services().Find<Device>();
    return device ? SystemLanguageFromCode(device->language()) : SystemLanguage::Unknown;
}

}  // namespace mf
