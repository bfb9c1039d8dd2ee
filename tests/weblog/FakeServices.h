// The tests' names for the recording server that plays the maker's web
// service, the location service and the analytics collector on 127.0.0.1
// (shared with qm-local-services), and a port where nothing listens.
#pragma once

#include "FormText.h"
#include "RecordingServer.h"

namespace qmtest {

using FakeReply = localsvc::Reply;
using RecordedRequest = localsvc::RecordedRequest;
using FakeServices = localsvc::RecordingServer;
using localsvc::fieldValue;
using localsvc::formDecode;
using localsvc::formFields;

// A port on 127.0.0.1 where nothing listens (bound, then released).
int closedPort();

}  // namespace qmtest
