// libmpv, opened when the first song is to sound rather than with the program: a start that plays nothing maps
// neither it nor the libraries it brings (FFmpeg, mpv's video and device stacks, about 170 in all on Debian).
#pragma once

#include <mpv/client.h>
#include <mpv/stream_cb.h>

namespace Platform {

// The client API functions the player uses, as the loaded library has them.
struct LibMpv
{
    decltype(&::mpv_client_api_version) mpv_client_api_version = nullptr;
    decltype(&::mpv_error_string) mpv_error_string = nullptr;
    decltype(&::mpv_free) mpv_free = nullptr;
    decltype(&::mpv_create) mpv_create = nullptr;
    decltype(&::mpv_initialize) mpv_initialize = nullptr;
    decltype(&::mpv_terminate_destroy) mpv_terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) mpv_set_option_string = nullptr;
    decltype(&::mpv_command) mpv_command = nullptr;
    decltype(&::mpv_command_async) mpv_command_async = nullptr;
    decltype(&::mpv_set_property_async) mpv_set_property_async = nullptr;
    decltype(&::mpv_get_property_string) mpv_get_property_string = nullptr;
    decltype(&::mpv_get_property_async) mpv_get_property_async = nullptr;
    decltype(&::mpv_observe_property) mpv_observe_property = nullptr;
    decltype(&::mpv_request_log_messages) mpv_request_log_messages = nullptr;
    decltype(&::mpv_wait_event) mpv_wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback = nullptr;
    decltype(&::mpv_stream_cb_add_ro) mpv_stream_cb_add_ro = nullptr;
};

// Opens the library on the first call (from any thread; a second caller meanwhile waits for the first) and stays
// open for the rest of the run. nullptr where it cannot be opened or lacks a function.
const LibMpv *libMpv();

// Whether the library has been opened already, without opening it.
bool libMpvOpened();

} // namespace Platform
