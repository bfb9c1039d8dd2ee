/*
 * Builds the label table from which CConfigure::loadFromSkin() fills the product record, with
 * names taken from the brand header and download addresses from the build's macros.
 */
#include "brand/Brand.h"
#include "config/ILabelSource.h"

#ifndef QM_DOWNLOAD_URL
#error "QM_DOWNLOAD_URL is set by the build"
#endif

CMapLabelSource builtinConfigurationLabels() {
  // The keys must match the names loadFromSkin() asks for, or it logs the label as missing.
  // Numbers are held as text and converted there: "170" ends up as the number 170 in
  // Downloader_id.
  return CMapLabelSource({
      {"Downloader_id", "170"},
      {"Software_id", "0"},
      {"Site_id", "123"},
      {"Language_id", "1033"},
      {"Software_name", brand::kProductName},
      {"Software_version", "1.0.0.0"},
      {"Process_name", brand::kProcessName},
      {"Download_url", QM_DOWNLOAD_URL},
      {"Extra_download_url", QM_EXTRA_DOWNLOAD_URL},
      {"Install_url", ""},
      {"Banner_url", ""},
      {"Licensefile_url", ""},
      {"Md5", ""},
      {"Filesize", ""},
      {"ProductSize", ""},
      {"Cnet_download_url", ""},
      {"Md5_extra", ""},
      {"Gif_duration", "3"},
      {"product_url_english", ""},
      {"product_url_japanese", ""},
      {"product_url_german", ""},
      {"product_url_russian", ""},
      {"product_url_french", ""},
      {"product_url_spanish", ""},
      {"product_url_portuguese", ""},
      {"product_url_italiano", ""},
      {"product_url_chinesesimp", ""},
      {"product_url_chinesetrad", ""},
  });
}
