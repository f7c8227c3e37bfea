/*
 * Turns messaging status and error values into fixed names. The returned views refer to string
 * literals, so they stay valid for the whole run and need no copy.
 */
#include "platform/messaging.h"

namespace mf {

std::string_view MessagingDependencyStatusName(MessagingDependencyStatus status) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when one is added.
    switch (status) {
        case MessagingDependencyStatus::Available:
            return "Available";
        case MessagingDependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case MessagingDependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case MessagingDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case MessagingDependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case MessagingDependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case MessagingDependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case MessagingDependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached by a value that matches no case, such as an integer cast to the enum; running off
    // the end of the function would be undefined behaviour.
    return "UnavailableOther";
}

std::string_view MessagingErrorCodeName(MessagingErrorCode code) {
    switch (code) {
        case MessagingErrorCode::Unknown:
            return "Unknown";
        case MessagingErrorCode::NoNetwork:
            return "NoNetwork";
        case MessagingErrorCode::Storage:
            return "Storage";
        case MessagingErrorCode::InvalidArgument:
            return "InvalidArgument";
    }
    // As above, an unmatched value gets the general name, which makes it indistinguishable from a
    // real Unknown.
    return "Unknown";
}

}  // namespace mf
