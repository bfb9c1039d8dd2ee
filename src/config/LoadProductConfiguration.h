// The start-up sequence that fills the product configuration: the three
// identifiers from the labels, up to three service queries, then the labels
// themselves. The main window (and the unattended front end) call it on the
// GUI thread before any other thread uses the record.
#pragma once

#include <cstdint>
#include <memory>

#include "config/CConfigure.h"
#include "config/ILabelSource.h"

// The label values read before the record exists.
struct StartupLabels {
  std::int32_t downloaderId = 0;
  std::int32_t siteId = 0;
  std::int32_t languageId = 0;
  std::int32_t gifDuration = 0;
};

StartupLabels readStartupLabels(const ILabelSource& labels);

inline constexpr int kConfigurationServerAttempts = 3;

// Steps 2 to 4 of the start-up: construct, ask the service up to three
// times, fall back to the labels. The record is always loaded afterwards.
std::unique_ptr<CConfigure> loadProductConfiguration(const ILabelSource& labels, const StartupLabels& ids,
                                                     const ServiceClientFactory& makeClient);

// A client that answers every query as an unreachable service does (-1).
ServiceClientPtr makeUnreachableServiceClient();
