// Scattering variables of one profile: its conversion between x-spaces, the check of its
// conversion constants, the axis titles of an x-space and the check of a newly loaded profile
// against the plot's x-space.
#pragma once

#include <string>

#include "graviel2006/startup/program_state.h"

namespace graviel2006 {

struct Graviel2006_Job;

inline constexpr double Two_Pi = 6.283185307179586;
inline constexpr float Largest_Real = 3.4028235e38f;

// ---- One profile, in place: x, limits, reflection positions and excluded regions ----
void Reverse_Pattern_Points(Diffraction_Pattern& pattern);
void Conv_D_To_S(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_S_To_D(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_D_To_Q(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_Q_To_D(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_S_To_Q(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_Q_To_S(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_TOF_To_D(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_2Theta_To_D(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_D_To_TOF(Diffraction_Pattern& pattern, Profile_Display_Record& record);
void Conv_D_To_2Theta(Diffraction_Pattern& pattern, Profile_Display_Record& record);
// d of a time of flight with the constants dtt1 and dtt2 (the map of Conv_TOF_To_D).
double Tof_To_D(double tof, double dtt1, double dtt2);

// ---- Axis titles and the X space menu ----
void Set_Xspace_Labels(Graviel2006_Job& G, const std::string& name);

// ---- A profile's conversion constants ----
// One profile's constant: error false when usable (lambda > 0, dtt1 >= 0).
void Check_Lambda(const Diffraction_Pattern& pattern, const Profile_Display_Record& record, bool& error,
                  std::string& message);
void Check_Dtt(const Diffraction_Pattern& pattern, const Profile_Display_Record& record, bool& error,
               std::string& message);

// ---- A new profile ----
// Reconciles a new profile with the plot's x-space: sets it (first profile), converts the
// profile into it, or refuses it (error true, the two-line reason in message).
void Convert_Xspace(Graviel2006_Job& G, Diffraction_Pattern& pattern, Profile_Display_Record& record, bool& error,
                    std::string& message);

}  // namespace graviel2006
