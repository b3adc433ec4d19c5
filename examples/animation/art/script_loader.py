"""Loads another example's art script by its path, as a module of its own name, so one example's art can be
drawn from another's script instead of being copied."""
import importlib.machinery
import types


def load_script(path, name):
    loader = importlib.machinery.SourceFileLoader(name, path)
    module = types.ModuleType(name)
    module.__file__ = path
    loader.exec_module(module)
    return module
