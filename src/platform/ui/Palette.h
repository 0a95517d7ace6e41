#pragma once
// The interface's one style table: the colours every screen, the HUD and the ads' frames are
// drawn in. Content tints these (an Image's colour multiplies them); code that needs a colour of
// the look takes it from here, never writes it out again.
#include <glm/glm.hpp>

namespace sk::palette {

inline constexpr glm::vec4 kSlate{0.106f, 0.133f, 0.188f, 0.92f};      // #1b2230, panels
inline constexpr glm::vec4 kSlateOpaque{0.106f, 0.133f, 0.188f, 1.f};  // a full-window backdrop
inline constexpr glm::vec4 kAccent{0.953f, 0.604f, 0.118f, 1.f};       // #f39a1e, the main action
inline constexpr glm::vec4 kGain{0.235f, 0.702f, 0.443f, 1.f};         // #3cb371, gains and "add"
inline constexpr glm::vec4 kLoss{0.851f, 0.325f, 0.310f, 1.f};         // #d9534f, losses and "take away"
inline constexpr glm::vec4 kText{1.f, 1.f, 1.f, 1.f};
inline constexpr glm::vec4 kTextDim{1.f, 1.f, 1.f, 0.8f};               // second lines
inline constexpr glm::vec4 kInk{0.08f, 0.09f, 0.12f, 1.f};              // text on the accent
inline constexpr glm::vec4 kButton{0.16f, 0.42f, 0.86f, 0.95f};         // a button that brings no picture
inline constexpr glm::vec4 kSlateLight{0.16f, 0.2f, 0.27f, 1.f};       // a tile not yet open
inline constexpr glm::vec4 kSelectFill{0.16f, 0.2f, 0.28f, 0.95f};      // a chosen thumbnail's inside
inline constexpr glm::vec4 kFrameGrey{0.42f, 0.46f, 0.53f, 1.f};        // an unchosen thumbnail's frame
inline constexpr glm::vec4 kTrack{0.1f, 0.1f, 0.12f, 0.8f};             // a slider's groove
inline constexpr glm::vec4 kTrackFill{0.98f, 0.7f, 0.1f, 1.f};          // a slider's filled part
inline constexpr glm::vec4 kKnob{0.96f, 0.96f, 0.96f, 1.f};
inline constexpr glm::vec4 kGuiBox{0.08f, 0.08f, 0.1f, 0.9f};           // the GUI pass's boxes
inline constexpr glm::vec4 kNight{0.051f, 0.067f, 0.094f, 1.f};         // #0d1118, behind full-screen ads
inline constexpr glm::vec4 kChip{0.165f, 0.2f, 0.275f, 1.f};            // #2a3346, small controls on dark
inline constexpr glm::vec4 kChipLit{0.227f, 0.271f, 0.376f, 1.f};       // #3a4560, the same hovered

} // namespace sk::palette
