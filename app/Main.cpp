#include "CommandLine.h"
#include "VelmarDemoApplication.h"

#include <iostream>

// Our own entry point instead of the framework's macro: the command line is answered before the
// framework starts, so --help and --version work without a display, and further start-up steps
// have a place here.
int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto commandLine = CommandLine::parse (arguments);

    switch (commandLine.action)
    {
        case CommandLine::Action::printHelp: std::cout << CommandLine::usage(); return 0;

        case CommandLine::Action::printVersion: std::cout << CommandLine::versionLine(); return 0;

        case CommandLine::Action::refuse: std::cerr << "velmar: " << commandLine.problem << std::endl; return 1;

        case CommandLine::Action::openWindow: break;
    }

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new VelmarDemoApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
