// The AI service: an OpenAI-compatible address, key and model, quick presets, saving and a
// connection test of the stored settings.
import { useEffect, useState } from "react";
import { CircleCheck, CircleX, Eye, EyeOff, LoaderCircle, Sparkles } from "lucide-react";
import { toast } from "sonner";
import { Button, Input, Card } from "@/components/ui";
import type { AiConfig } from "@/ipc";
import { cn } from "@/lib/cn";
import { useAiConfigStore } from "@/stores";
import { AI_PROVIDER_PRESETS, DEFAULT_AI_FORM, aiFormDirty } from "./settings_data";
import { SectionHeading } from "./section_heading";

export function AiSettingsSection() {
  const config = useAiConfigStore((s) => s.config);
  const isLoading = useAiConfigStore((s) => s.isLoading);
  const isTesting = useAiConfigStore((s) => s.isTesting);
  const testResult = useAiConfigStore((s) => s.testResult);
  const loadConfig = useAiConfigStore((s) => s.loadConfig);
  const updateConfig = useAiConfigStore((s) => s.updateConfig);
  const testConnection = useAiConfigStore((s) => s.testConnection);
  const clearTestResult = useAiConfigStore((s) => s.clearTestResult);

  const [form, setForm] = useState<AiConfig>(config ?? DEFAULT_AI_FORM);
  const [dirty, setDirty] = useState(aiFormDirty(config ?? DEFAULT_AI_FORM, config));
  const [saving, setSaving] = useState(false);
  const [keyVisible, setKeyVisible] = useState(false);

  useEffect(() => {
    void loadConfig();
  }, [loadConfig]);

  // The form follows the stored settings whenever they change.
  useEffect(() => {
    if (!config) return;
    setForm(config);
    setDirty(false);
  }, [config]);

  const edit = (next: AiConfig) => {
    setForm(next);
    setDirty(aiFormDirty(next, useAiConfigStore.getState().config));
    clearTestResult();
  };

  const save = async () => {
    setSaving(true);
    try {
      await updateConfig(form);
      setDirty(false);
      toast.success("AI 配置已保存");
    } catch {
      toast.error("保存失败");
    } finally {
      setSaving(false);
    }
  };

  const test = async () => {
    if (dirty) {
      try {
        await updateConfig(form);
        setDirty(false);
      } catch {
        toast.error("保存失败，无法测试");
        return;
      }
    }
    await testConnection();
  };

  if (isLoading)
    return (
      <section>
        <SectionHeading>AI 设置</SectionHeading>
        <div className="flex justify-center rounded-xl border border-stone-200 bg-white p-10 shadow-sm">
          <LoaderCircle className="size-6 animate-spin text-stone-400" aria-label="加载中" />
        </div>
      </section>
    );

  return (
    <section>
      <SectionHeading>AI 设置</SectionHeading>
      <Card className="space-y-5">
        <div className="flex items-start gap-3">
          <Sparkles className="mt-0.5 size-5 shrink-0 text-amber-500" aria-hidden />
          <div>
            <p className="text-sm font-medium text-stone-800">AI 功能配置</p>
            <p className="text-xs text-stone-500">配置 OpenAI 兼容的 API 以启用 AI 标题和备注优化功能</p>
          </div>
        </div>
        <div>
          <p className="mb-2 text-xs font-medium text-stone-500">快速选择</p>
          <div className="flex flex-wrap gap-2">
            {AI_PROVIDER_PRESETS.map((p) => (
              <Button
                variant="option"
                size="option"
                selected={form.apiUrl === p.apiUrl}
                key={p.label}
                aria-pressed={form.apiUrl === p.apiUrl}
                onClick={() => edit({ ...form, apiUrl: p.apiUrl, modelName: p.modelName })}
              >
                {p.label}
              </Button>
            ))}
          </div>
        </div>
        <label className="block">
          <span className="mb-1 block text-sm font-medium text-stone-700">API URL</span>
          <Input
            value={form.apiUrl}
            placeholder={AI_PROVIDER_PRESETS[2].apiUrl}
            onChange={(e) => edit({ ...form, apiUrl: e.target.value })}
          />
        </label>
        <div>
          <label htmlFor="ai-api-key" className="mb-1 block text-sm font-medium text-stone-700">
            API Key
          </label>
          <div className="relative">
            <Input
              id="ai-api-key"
              type={keyVisible ? "text" : "password"}
              autoComplete="off"
              value={form.apiKey}
              placeholder="sk-xxxxxxxxxxxxxxxxxxxxxxxx"
              onChange={(e) => edit({ ...form, apiKey: e.target.value })}
              className="pr-10"
            />
            <Button
              variant="hint"
              size="text"
              className="absolute top-1/2 right-2 -translate-y-1/2"
              aria-label={keyVisible ? "隐藏 API Key" : "显示 API Key"}
              onClick={() => setKeyVisible((v) => !v)}
            >
              {keyVisible ? (
                <EyeOff className="size-4" aria-hidden />
              ) : (
                <Eye className="size-4" aria-hidden />
              )}
            </Button>
          </div>
        </div>
        <label className="block">
          <span className="mb-1 block text-sm font-medium text-stone-700">模型名称</span>
          <Input
            value={form.modelName}
            placeholder="gpt-4o-mini"
            onChange={(e) => edit({ ...form, modelName: e.target.value })}
          />
        </label>
        {testResult && (
          <div
            role="status"
            className={cn(
              "flex items-start gap-2 rounded-lg border px-3 py-2 text-sm",
              testResult.success
                ? "border-green-200 bg-green-50 text-green-700"
                : "border-red-200 bg-red-50 text-red-700",
            )}
          >
            {testResult.success ? (
              <CircleCheck className="mt-0.5 size-4 shrink-0" aria-hidden />
            ) : (
              <CircleX className="mt-0.5 size-4 shrink-0" aria-hidden />
            )}
            <span className="break-words">
              {testResult.message}
              {testResult.modelInfo && (
                <span className="ml-1 text-xs opacity-80">({testResult.modelInfo})</span>
              )}
            </span>
          </div>
        )}
        <div className="flex gap-2">
          <Button variant="primary" disabled={!dirty || saving} onClick={() => void save()}>
            {saving && <LoaderCircle className="size-4 animate-spin" aria-hidden />}
            保存
          </Button>
          <Button disabled={isTesting || form.apiKey === ""} onClick={() => void test()}>
            {isTesting && <LoaderCircle className="size-4 animate-spin" aria-hidden />}
            测试连接
          </Button>
        </div>
      </Card>
    </section>
  );
}
