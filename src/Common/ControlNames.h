// The controls the windows find by name, each with the element its layout
// must write it as, in one place: the windows' code names controls only
// through these constants, and tests/skin/package/control_names_test.cpp
// checks every list below against the shipped layouts (each name there once,
// of its element; the optional ones absent from the shipped layouts, which
// the code allows). Names the code builds from a number (the slide dots and
// captions) are given by their prefix. Constant data; any thread.
#pragma once

#include <string_view>

namespace controls {

struct Named {
  std::string_view name;
  // The layout element ("Button"), alternatives split by "|"; empty for a
  // name the code acts on only when a layout has it.
  std::string_view element;
  constexpr operator std::string_view() const { return name; }
};

// Both title buttons: every window has them (the transition window's are optional).
inline constexpr Named kClosebtn{"closebtn", "Button"};
inline constexpr Named kMinbtn{"minbtn", "Button"};

// The main window ("InstallMainWnd.xml" and the files it includes).
inline constexpr Named kMainTablayout{"main_tablayout", "TabLayout"};
inline constexpr Named kBackgroudlayout{"backgroudlayout", "VerticalLayout"};
inline constexpr Named kPageLayout{"page_layout", "TabLayout"};
inline constexpr Named kSetLayout{"set_layout", "TabLayout"};
inline constexpr Named kLicenseTextLayout{"license_text_layout", "VerticalLayout"};
inline constexpr Named kLicenseText{"license_text", "RichEdit"};
inline constexpr Named kLanguageCombox{"language_combox", "Combo"};
inline constexpr Named kInstallFilePathEdit{"install_file_path_edit", "Edit"};
inline constexpr Named kBrowserBtn{"browser_btn", "Button"};
inline constexpr Named kSpaceNeed{"space_need", "Label"};
inline constexpr Named kSpaceFree{"space_free", "Label"};
inline constexpr Named kAgreeImprovementCheckbox{"agree_improvement_checkbox", "CheckBox"};
inline constexpr Named kInstallBtn{"install_btn", "Button"};
inline constexpr Named kLicenseCheckbox{"license_checkbox", "CheckBox"};
inline constexpr Named kLicenseLink{"license_link", "Text"};
inline constexpr Named kInstallSetting{"install_setting", "Button"};
inline constexpr Named kStartApp{"start_app", "Button"};
inline constexpr Named kImgWarning{"img_warning", "Control"};
inline constexpr Named kTextFailRetry{"text_fail_retry", "Text"};
inline constexpr Named kTextFailAdvice{"text_fail_advice", "Text"};
inline constexpr Named kImagePlay{"image_play", "VerticalLayout"};
inline constexpr Named kInstallProgress{"install_progress", "Progress"};
inline constexpr Named kInstallLabel{"install_label", "Label"};
inline constexpr Named kInstallMinbtn{"install_minbtn", "Button"};
// Acted on only when a layout has them.
inline constexpr Named kFinishLabel{"finish_label", ""};
inline constexpr Named kStepLast{"step_last", ""};
inline constexpr Named kFinishBtn{"finish_btn", ""};
inline constexpr Named kCancelBtn{"cancel_btn", ""};
inline constexpr Named kInstallClosebtn{"install_closebtn", ""};
// The slide dots "image_play_option1".., the captions "anima_text_1".. and
// their second lines "anima_text_extra_1"..
inline constexpr std::string_view kSlideDotPrefix = "image_play_option";
inline constexpr std::string_view kCaptionPrefix = "anima_text_";
inline constexpr std::string_view kCaptionExtraPrefix = "anima_text_extra_";
// What the failure page adds to the finish page.
inline constexpr Named kFailurePageParts[] = {kTextFailRetry, kTextFailAdvice, kImgWarning};

inline constexpr Named kMainWindow[] = {
    kMainTablayout,
    kBackgroudlayout,
    kMinbtn,
    kClosebtn,
    kPageLayout,
    kSetLayout,
    kLicenseTextLayout,
    kLicenseText,
    kLanguageCombox,
    kInstallFilePathEdit,
    kBrowserBtn,
    kSpaceNeed,
    kSpaceFree,
    kAgreeImprovementCheckbox,
    kInstallBtn,
    kLicenseCheckbox,
    kLicenseLink,
    kInstallSetting,
    kStartApp,
    kImgWarning,
    kTextFailRetry,
    kTextFailAdvice,
    kImagePlay,
    kInstallProgress,
    kInstallLabel,
    kInstallMinbtn,
};
inline constexpr Named kMainWindowOptional[] = {kFinishLabel, kStepLast, kFinishBtn, kCancelBtn, kInstallClosebtn};

// The message box ("MessageBox.xml", and "MessageBox_down.xml" without the icon).
inline constexpr Named kBtnYes{"btn_yes", "Button"};
inline constexpr Named kBtnNo{"btn_no", "Button"};
inline constexpr Named kMsgDescribe{"msg_describe", "Text"};
inline constexpr Named kMsgQuestion{"msg_question", "Label|Text"};
inline constexpr Named kIconimage{"iconimage", "Control"};
inline constexpr Named kMessageBox[] = {kClosebtn, kMinbtn, kBtnYes, kBtnNo, kMsgDescribe, kMsgQuestion, kIconimage};

// The transition window ("transWnd.xml").
inline constexpr Named kForeImage{"foreImage", "VerticalLayout"};
inline constexpr Named kVersion{"version", "Label"};
inline constexpr Named kTransitionWindow[] = {kForeImage, kVersion};

}  // namespace controls
