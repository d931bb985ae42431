/*
 * Forwards to advAppServices::Settings at each call and keeps no pointer of its own.
 */
#include "advDeviceDialogs.h"

#include "advAppServices.h"

advXmlDocument* advDeviceDialogs::Settings()
{
    return advAppServices::Settings();
}
