#pragma once
// Everything the host stand-in offers.

#include "vkr_api/ExtensionDataContent.hpp"
#include "vkr_api/Geometry.hpp"
#include "vkr_api/IdSet.hpp"
#include "vkr_api/Strings.hpp"
#include "vkr_api/Types.hpp"
